#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "Processes.h"
#include "model/ProcessEngine.h"
#include "model/Settings.h"
#include "model/TankRules.h"
#include "model/TextLines.h"

using namespace model;

// The engine beyond single motions: noise, precision, values taken over, what a step reports.
namespace {

using namespace processes;

class Engine : public ::testing::Test {
protected:
    SystemState state;
    STankParams& tank = state.Tanks[TankIndex];

    void SetUp() override {
        tank.Hsens = 30000;
        tank.Hoil = 10000;
        tank.T = 150;
        tank.P = 8000;
    }

    // The level and temperature written over steps steps.
    std::vector<std::pair<std::uint32_t, std::int32_t>> Run(ProcessEngine& engine, int steps) {
        std::vector<std::pair<std::uint32_t, std::int32_t>> written;
        for (int i = 0; i < steps; ++i) {
            engine.Step(StepMs);
            written.emplace_back(tank.Hoil, tank.T);
        }
        return written;
    }
};

TEST_F(Engine, NoiseRepeatsForASeedAndStaysWithinItsAmplitude) {
    TankProcess process = Product(0, 6);  // 0.5 tenths a step
    process.temperature = {true, 15.0, 600.0};
    process.noise = {2.0, 0.5, 42};

    const auto runWith = [&](const TankProcess& p) {
        SystemState s;
        s.Tanks[TankIndex] = tank;
        s.Processes[TankIndex] = p;
        ProcessEngine engine(s, ".");
        std::vector<std::pair<std::uint32_t, std::int32_t>> written;
        for (int i = 0; i < 200; ++i) {
            engine.Step(StepMs);
            written.emplace_back(s.Tanks[TankIndex].Hoil, s.Tanks[TankIndex].T);
        }
        return written;
    };
    const auto first = runWith(process);
    EXPECT_EQ(runWith(process), first);
    TankProcess otherSeed = process;
    otherSeed.noise.seed = 43;
    EXPECT_NE(runWith(otherSeed), first);

    TankProcess quiet = process;
    quiet.noise = {};
    const auto clean = runWith(quiet);
    int levelsMoved = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Around the precise value, never accumulating: the noise-free run is the centre.
        EXPECT_LE(std::abs(std::int64_t{first[i].first} - clean[i].first), 20 + 1) << i;
        EXPECT_LE(std::abs(first[i].second - clean[i].second), 5 + 1) << i;
        if (first[i].first != clean[i].first) ++levelsMoved;
    }
    EXPECT_GT(levelsMoved, 100);
    EXPECT_EQ(clean.back().first, 10000u + 100u);
}

TEST_F(Engine, RestartStartsTheNoiseAgainFromTheSeed) {
    state.Processes[TankIndex] = Product(0, 0);
    state.Processes[TankIndex].noise = {5.0, 0.0, 7};
    ProcessEngine engine(state, ".");
    const auto first = Run(engine, 20);
    tank.Hoil = 10000;
    engine.Restart(TankIndex);
    EXPECT_EQ(Run(engine, 20), first);
}

TEST_F(Engine, SlowRatesAreNotLostToTheTenths) {
    // 0.006 mm/min: a two-thousandth of a tenth per step, which rounding each step would lose.
    state.Processes[TankIndex] = Product(0, 0.006);
    ProcessEngine engine(state, ".");
    Run(engine, 800);  // 400 s: 0.04 mm
    EXPECT_EQ(tank.Hoil, 10000u);
    Run(engine, 400);  // 0.06 mm
    EXPECT_EQ(tank.Hoil, 10001u);
}

TEST_F(Engine, AValueSomeoneElseChangedIsTheNewStart) {
    state.Processes[TankIndex] = Product(0, 60);  // 5 tenths a step
    state.Processes[TankIndex].temperature = {true, 40.0, 0.0};
    ProcessEngine engine(state, ".");
    Run(engine, 4);
    EXPECT_EQ(tank.Hoil, 10020u);
    // The operator types a new level and a new temperature between two steps.
    tank.Hoil = 5000;
    tank.T = -100;
    state.Processes[TankIndex].temperature.on = false;
    Run(engine, 1);
    EXPECT_EQ(tank.Hoil, 5005u);
    EXPECT_EQ(tank.T, -100);
}

TEST_F(Engine, ANewTableIsReadAtTheNextStep) {
    // 60 m3/h: 100 mm a minute at 10 litres per mm, 50 at 20.
    state.Measured[TankIndex].Hsens = 30000;
    state.Measured[TankIndex].CalTable = SplitTextLines(TwoWidthTable());
    tank.Hoil = 5000;
    state.Processes[TankIndex] = Product(60, 0);
    ProcessEngine engine(state, ".");
    Run(engine, 12);  // 6 s
    EXPECT_EQ(tank.Hoil, 5100u);
    // The same table, read again (as closing the sensor window does), and then another one.
    state.Measured[TankIndex].CalTable = SplitTextLines(TwoWidthTable());
    Run(engine, 12);
    EXPECT_EQ(tank.Hoil, 5200u);
    // Twice as wide everywhere: 50 mm a minute.
    std::string wide;
    for (int n = 0; n < 300; ++n)
        wide += std::to_string(n) + "=" + std::to_string(n / 5) + "." + std::to_string(n % 5 * 2) +
                " 0.02\n";
    state.Measured[TankIndex].CalTable = SplitTextLines(wide);
    Run(engine, 12);
    EXPECT_EQ(tank.Hoil, 5250u);
}

TEST_F(Engine, StepTellsWhetherAnythingChanged) {
    ProcessEngine engine(state, ".");
    const TankArray before = state.Tanks;
    // Nothing runs: nothing is stepped, not even the limits applied.
    state.Tanks[3].Hoil = 99999;
    EXPECT_FALSE(engine.Step(StepMs));
    EXPECT_EQ(state.Tanks[3].Hoil, 99999u);
    state.Tanks[3].Hoil = 0;
    EXPECT_FALSE(engine.AnyRunning());

    // A running part that does not move changes nothing.
    state.Processes[TankIndex] = Product(0, 0);
    EXPECT_TRUE(engine.AnyRunning());
    EXPECT_FALSE(engine.Step(StepMs));
    EXPECT_EQ(state.Tanks[TankIndex].Hoil, before[TankIndex].Hoil);
    state.Processes[TankIndex] = Product(0, 60);
    EXPECT_TRUE(engine.Step(StepMs));
    // Stopping at a target is a change even where the value stays.
    state.Processes[TankIndex] = Product(0, 60, 1000.5);
    EXPECT_TRUE(engine.Step(StepMs));
    EXPECT_EQ(tank.Hoil, 10005u);
    EXPECT_FALSE(engine.AnyRunning());
    // No time, or a time that is no number, moves nothing.
    state.Processes[TankIndex] = Product(0, 60);
    EXPECT_FALSE(engine.Step(0));
    EXPECT_FALSE(engine.Step(-StepMs));
    EXPECT_FALSE(engine.Step(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(tank.Hoil, 10005u);
}

TEST_F(Engine, RatesAndTargetsThatAreNoNumbersMoveNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    state.Processes[TankIndex] = Product(nan, inf, nan);
    state.Processes[TankIndex].water = {true, nan, std::nullopt};
    state.Processes[TankIndex].temperature = {true, nan, 10.0};
    state.Processes[TankIndex].density = {true, -inf, nan};
    state.Processes[TankIndex].noise = {nan, inf, 3};
    ProcessEngine engine(state, ".");
    const Readings before = Of(tank);
    EXPECT_FALSE(engine.Step(StepMs));
    EXPECT_EQ(Of(tank), before);
}

TEST_F(Engine, TheWrittenValuesKeepTheWindowsLimits) {
    // Every reading pushed far beyond its limits, with noise at the edges: NormaliseTanks holds.
    state.Processes[TankIndex] = Product(0, 1e9);
    state.Processes[TankIndex].water = {true, 1e9, std::nullopt};
    state.Processes[TankIndex].temperature = {true, 1e6, 1.0};
    state.Processes[TankIndex].density = {true, 1e9, std::nullopt};
    state.Processes[TankIndex].noise = {1e6, 1e6, 5};
    ProcessEngine engine(state, ".");
    for (int i = 0; i < 20; ++i) {
        Run(engine, 1);
        EXPECT_GE(tank.T, -400);
        EXPECT_LE(tank.T, 500);
    }
    tank.T = 0;
    EXPECT_EQ(Of(tank), (Readings{30000, 1000, 0, 9000}));
    EXPECT_FALSE(state.Processes[TankIndex].product.on);
    EXPECT_TRUE(state.Processes[TankIndex].temperature.on);
    TankArray normalised = state.Tanks;
    NormaliseTanks(normalised);
    EXPECT_EQ(Of(normalised[TankIndex]), Of(tank));
}

}  // namespace
