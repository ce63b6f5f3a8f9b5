#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DispatcherFixture.h"
#include "model/CalTables.h"
#include "model/Measurement.h"
#include "support/TempFolder.h"

using namespace model;
using namespace hostlink;

namespace {

// The main window's result displays, as a test sees them.
class RecordingDisplay : public MeasurementDisplay {
public:
    int CurrentTank() const override { return 0; }
    void ShowResults(const MeasurementResults& r) override { results = r; }
    void ShowMeasurementRunning(bool r) override { running = r; }

    std::optional<MeasurementResults> results;
    bool running = false;
};

// A dispatcher whose measurements end in FinishMeasurement, on a manual clock, with tank 1
// (unit 0) set up as in the worked example: row 150 of its table holds 12.345 m3 and 0.0082 m3
// per mm, the product stands at 1503.5 mm over 50 mm of water and the density is 850.0 kg/m3.
class MeasurementCycle : public ::testing::Test {
protected:
    MeasurementCycle()
        : dispatcher(state, timer1, timer2, timer3,
                     DispatcherSinks{[this](std::string_view r) { sent.emplace_back(r); },
                                     [this](bool r) { display.running = r; },
                                     [this] { FinishMeasurement(state, NumberFormat{}, display); },
                                     {}}) {
        STankParams& t = state.Tanks[0];
        t.Table = folder.Write("tank1.txt", "H=3000\r\n150=12.345 0.0082\r\n299=20 0.01\r\n");
        t.Hsens = 30000;
        t.Hoil = 15035;
        t.Hh2o = 500;
        t.Hadd = 1500;
        t.P = 8500;
        LoadCalTables(state);
    }

    std::string Ask(const char* body) {
        const auto reply = dispatcher.DispatchRequest(Frame(body));
        return reply ? std::string(*reply) : "silence";
    }

    void Measure() {
        EXPECT_EQ(Ask("@008A00"), "silence");
        EXPECT_TRUE(display.running);
        clock.Advance(state.MeasurementSettings.ConvertTime);
        EXPECT_FALSE(display.running);
    }

    TempFolder folder;
    SystemState state;
    ManualClock clock;
    ManualTimer timer1{clock};
    ManualTimer timer2{clock};
    ManualTimer timer3{clock};
    RecordingDisplay display;
    std::vector<std::string> sent;
    Dispatcher dispatcher;
};

TEST_F(MeasurementCycle, RepliesReportTheSnapshotOfTheLastMeasurement) {
    // Before the first measurement ends, the snapshot is all zero.
    EXPECT_EQ(Ask("@000400"), Frame("@00040400000000"));
    EXPECT_EQ(Ask("@001000"), Frame("@001006000000000000"));

    EXPECT_EQ(Ask("@008A00"), "silence");
    EXPECT_EQ(Ask("@000400"), Frame("@000C028403"));
    clock.Advance(state.MeasurementSettings.ConvertTime);

    EXPECT_EQ(Ask("@000400"), Frame("@00040405DF0500"));      // 1503.5 mm
    EXPECT_EQ(Ask("@000500"), Frame("@00050400C80000"));      // 50 + 150 mm of stand
    EXPECT_EQ(Ask("@000900"), Frame("@00090403520000"));      // 850.0 kg/m3
    EXPECT_EQ(Ask("@001000"), Frame("@001006000030550700"));  // 12373.7 l
    EXPECT_EQ(Ask("@001100"), Frame("@001106000029150600"));  // 10517.6 kg
    ASSERT_TRUE(display.results);
    EXPECT_EQ(display.results->volume, "12,373.7");
    EXPECT_EQ(display.results->mass, "10,517.6");
    EXPECT_EQ(display.results->reducedDensity, "850.0");
    EXPECT_EQ(display.results->waterWithStand, "200.0");
}

TEST_F(MeasurementCycle, OperatorChangesWaitForTheNextMeasurement) {
    Measure();
    state.Tanks[0].Hoil = 30000;
    state.Tanks[0].P = 7000;
    EXPECT_EQ(Ask("@000400"), Frame("@00040405DF0500"));
    EXPECT_EQ(Ask("@001000"), Frame("@001006000030550700"));
    EXPECT_EQ(Ask("@001100"), Frame("@001106000029150600"));

    // A full tank reads as the volume at the top height: row 300 is missing, so it is where
    // row 299 ends, 20100 l.
    Measure();
    EXPECT_EQ(Ask("@000400"), Frame("@0004040BB80000"));
    EXPECT_EQ(Ask("@000900"), Frame("@00090402BC0000"));
    EXPECT_EQ(Ask("@001000"), Frame("@00100600004E840000"));
    EXPECT_EQ(Ask("@001100"), Frame("@001106000036F60000"));
    EXPECT_EQ(display.results->volume, "20,100.0");
    EXPECT_EQ(display.results->reducedDensity, "700.0");
}

}  // namespace
