/*
 * Runs each single part of a tank process (product level, bottom water, temperature, density) from
 * a given start for a given time, with one table of cases driving one test. Each case sets tank
 * 6's readings, sensor height and calibration text, normalises all tanks, then steps the engine in
 * 500 ms ticks and records the first tick at which the process settings changed. Afterwards it
 * checks the end readings, whether any part still runs, that stop time, the kept settings and an
 * unmoved tank 0.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "Processes.h"
#include "model/ProcessEngine.h"
#include "model/Settings.h"
#include "model/TankRules.h"
#include "model/TextLines.h"

using namespace model;

// Each part of a process alone: where it gets to and when it stops, against its limits.
namespace {

using namespace processes;

// One case: the process to run, the readings it starts from (the Readings defaults fill whatever
// is left out), how long to step, and what must hold afterwards. The trailing fields default to a
// 3 m sensor, no table and a measured sensor height.
struct MotionCase {
    const char* what;
    TankProcess process;
    Readings start;
    int runMs;
    Readings after;
    bool runningAfter;
    std::optional<int> stoppedAtMs = std::nullopt;  // when a part switched itself off
    std::string table = {};                         // none when empty
    std::uint32_t hsens = 30000;
    bool measured = true;  // a measurement has given Measured the sensor height
};

// Lets gtest print a failing case by its description instead of its bytes.
void PrintTo(const MotionCase& c, std::ostream* os) {
    *os << c.what;
}

class Motion : public ::testing::TestWithParam<MotionCase> {};

TEST_P(Motion, ReachesTheExpectedValuesAtTheExpectedTime) {
    const auto& c = GetParam();
    SystemState state;
    STankParams& t = state.Tanks[TankIndex];
    t.Hsens = c.hsens;
    t.Hoil = c.start.hoil;
    t.Hh2o = c.start.hh2o;
    t.T = c.start.t;
    t.P = c.start.p;
    // An empty table string splits to no lines, so the product falls back to mm/min and ignores
    // the flow.
    state.Measured[TankIndex].CalTable = SplitTextLines(c.table);
    // Without this, Measured keeps a fresh system's sensor height of zero, and a table without an
    // H line has no top; the "stands until a measurement" case relies on that.
    if (c.measured) state.Measured[TankIndex].Hsens = c.hsens;
    state.Processes[TankIndex] = c.process;
    // As the station starts: every tank within its limits.
    NormaliseTanks(state.Tanks);
    // Taken after normalising, so only what stepping does to tank 0 can fail the last check.
    const Readings other = Of(state.Tanks[0]);
    ProcessEngine engine(state, ".");

    std::optional<int> stoppedAt;
    // Ticks end at 500, 1000 and so on up to runMs inclusive, so 120 000 ms is 240 steps and ms is
    // the time at the end of each step.
    for (int ms = StepMs; ms <= c.runMs; ms += StepMs) {
        const TankProcess before = state.Processes[TankIndex];
        engine.Step(StepMs);
        // Only the first change is kept: filling from 900.0 to a 1000.0 mm target at 100 mm/min
        // switches the part off in the tick ending at 60 000, and later ticks leave that time
        // alone.
        if (!stoppedAt && !(state.Processes[TankIndex] == before)) stoppedAt = ms;
    }
    EXPECT_EQ(Of(t), c.after);
    // Temperature never switches itself off in these cases, so its cases expect a part still on.
    EXPECT_EQ(state.Processes[TankIndex].AnyOn(), c.runningAfter);
    EXPECT_EQ(stoppedAt, c.stoppedAtMs);
    // The settings stay for a later start; only `on` changes.
    EXPECT_EQ(state.Processes[TankIndex].Stopped(), c.process.Stopped());
    // No other tank moves.
    EXPECT_EQ(Of(state.Tanks[0]), other);
}

// One two-width table text, built once for the cases that name it.
const std::string Table = TwoWidthTable();

INSTANTIATE_TEST_SUITE_P(
    Cases, Motion,
    ::testing::Values(
        // The product, through a table: the flow's volume becomes a level.
        MotionCase{"fills at 60 m3/h through the table",
                   Product(60, 0),
                   {.hoil = 9000},
                   120'000,
                   {.hoil = 10500},
                   true,
                   std::nullopt,
                   Table},
        MotionCase{"fills to its target and lands on it",
                   Product(60, 0, 1000.0),
                   {.hoil = 9000},
                   70'000,
                   {.hoil = 10000},
                   false,
                   60'000,
                   Table},
        MotionCase{"drains to its target",
                   Product(-60, 0, 950.0),
                   {.hoil = 10500},
                   120'000,
                   {.hoil = 9500},
                   false,
                   90'000,
                   Table},
        MotionCase{"drains to the water level",
                   Product(-60, 0),
                   {.hoil = 10500, .hh2o = 500},
                   700'000,
                   {.hoil = 500, .hh2o = 500},
                   false,
                   630'000,
                   Table},
        MotionCase{"drains to 0 through the table",
                   Product(-60, 0),
                   {.hoil = 50},
                   10'000,
                   {.hoil = 0},
                   false,
                   3'000,
                   Table},
        MotionCase{"fills to the sensor height below the table's top",
                   Product(60, 0),
                   {.hoil = 24000},
                   200'000,
                   {.hoil = 25000},
                   false,
                   120'000,
                   Table,
                   25000},
        MotionCase{"stands above the table's top",
                   Product(60, 0),
                   {.hoil = 25000},
                   10'000,
                   {.hoil = 25000},
                   true,
                   std::nullopt,
                   TwoWidthTable(2000)},
        MotionCase{"stands where the rows hold nothing",
                   Product(60, 0),
                   {.hoil = 15000},
                   10'000,
                   {.hoil = 15000},
                   true,
                   std::nullopt,
                   "150=12,345 0,0082\n"},
        MotionCase{"stands until a measurement gives the table its top",
                   Product(60, 0),
                   {.hoil = 15000},
                   10'000,
                   {.hoil = 15000},
                   true,
                   std::nullopt,
                   "150=12.345 0.0082\n",
                   30000,
                   false},
        // The product without a table: mm/min.
        MotionCase{"no table: mm/min, the flow unused",
                   Product(60, 12),
                   {},
                   60'000,
                   {.hoil = 10120},
                   true},
        MotionCase{"fills to the sensor height",
                   Product(0, 600),
                   {.hoil = 29000},
                   20'000,
                   {.hoil = 30000},
                   false,
                   10'000},
        MotionCase{
            "drains to 0", Product(0, -600), {.hoil = 500}, 20'000, {.hoil = 0}, false, 5'000},
        MotionCase{"a target behind stops it where it is",
                   Product(0, 60, 900.0),
                   {},
                   5'000,
                   {},
                   false,
                   500},
        // Bottom water, mm/h.
        MotionCase{
            "water rises to its target", Water(360, 5.0), {}, 60'000, {.hh2o = 50}, false, 50'000},
        MotionCase{"water stops at 100.0 mm",
                   Water(3600),
                   {.hh2o = 900},
                   20'000,
                   {.hh2o = 1000},
                   false,
                   10'000},
        MotionCase{"water stops at a short sensor's height",
                   Water(3600),
                   {.hoil = 2000, .hh2o = 1900},
                   20'000,
                   {.hoil = 2000, .hh2o = 2000},
                   false,
                   10'000,
                   "",
                   2000},
        MotionCase{
            "water falls to 0", Water(-3600), {.hh2o = 10}, 5'000, {.hh2o = 0}, false, 1'000},
        MotionCase{"water carries the product up",
                   Water(3600, 60.0),
                   {.hoil = 500, .hh2o = 400},
                   30'000,
                   {.hoil = 600, .hh2o = 600},
                   false,
                   20'000},
        // Temperature, first order.
        MotionCase{"63 % of the way after one time constant",
                   Temperature(40, 600),
                   {.t = 0},
                   600'000,
                   {.t = 253},
                   true},
        MotionCase{"95 % after three", Temperature(40, 600), {.t = 0}, 1'800'000, {.t = 380}, true},
        MotionCase{"falls toward a lower target",
                   Temperature(-10, 60),
                   {.t = 200},
                   60'000,
                   {.t = 10},
                   true},
        MotionCase{"held at 50.0 degC", Temperature(80, 1), {.t = 450}, 10'000, {.t = 500}, true},
        MotionCase{"no time constant: at the target at once",
                   Temperature(20, 0),
                   {},
                   500,
                   {.t = 200},
                   true},
        // Density.
        MotionCase{"density drifts to its target",
                   Density(36, 800.5),
                   {},
                   60'000,
                   {.p = 8005},
                   false,
                   50'000},
        MotionCase{
            "density stops at 900.0", Density(3600), {.p = 8990}, 5'000, {.p = 9000}, false, 1'000},
        MotionCase{
            "density stops at 700.0", Density(-3600), {.p = 7005}, 5'000, {.p = 7000}, false, 500}),
    [](const auto& info) {
        // Turns the description into a name gtest accepts: each character that is not a letter or
        // digit becomes an underscore, so "63 % of the way" gives 63___of_the_way. The cast keeps
        // isalnum defined for bytes above 127.
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
