/*
 * Drives the Dispatcher through DispatcherFixture with fixed frames. The tests cover which
 * requests are answered, filtered or ignored, and check that every valid request gets the busy
 * reply while Timer1 runs. They also trace how Timer1 (a measurement), Timer2 (the automatic
 * cycle) and Timer3 (host silence) start and stop as the manual clock advances. One test checks
 * that the dispatcher and FindCommand know the same set of command codes.
 */
#include <set>

#include "DispatcherFixture.h"
#include "hostlink/Commands.h"

using namespace model;
using namespace hostlink;

namespace {

const std::string Status0 = "@000C0033*\r";
const std::string Idle0 = "@000C02000736*\r";
const std::string Busy0 = Frame("@000C028403");

using Dispatch = DispatcherFixture;

std::string HexPair(int value) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    // Because >> binds tighter than &, this is (value >> 4) & 0xF, so only the low byte counts:
    // 0x8A gives "8A".
    return {Digits[value >> 4 & 0xF], Digits[value & 0xF]};
}

TEST_F(Dispatch, StatusWhenIdle) {
    EXPECT_EQ(Send(Status0), Idle0);
}

TEST_F(Dispatch, BusyForEveryValidRequestWhileMeasuring) {
    // Enabling Timer1 by hand stands in for a running measurement.
    timer1.SetEnabled(true);
    EXPECT_EQ(Send(Status0), Busy0);
    // While busy, unit 0x20 and the unknown command 0xFF still get the busy reply, and the reply
    // echoes the request's unit.
    EXPECT_EQ(Send(Frame("@205500")), "@200C0284033C*\r");
    EXPECT_EQ(Send(Frame("@00FF00")), Busy0);
    // Even an oversize request is valid enough to be told the system is busy.
    EXPECT_EQ(Send(Frame("@000C36" + std::string(108, '0'))), Busy0);
    EXPECT_EQ(Send("garbage"), std::nullopt);
    // Only text that is no frame, or carries a wrong FCS (0x34 where 0x33 is due), goes unanswered
    // while busy.
    EXPECT_EQ(Send("@000C0034*\r"), std::nullopt);
}

TEST_F(Dispatch, MeasureCommandWhileBusyDoesNotRestart) {
    state.MeasurementSettings.ConvertTime = 2000;
    dispatcher.StartMeasurement();
    clock.Advance(1500);
    // A measure request during a measurement answers busy and leaves the countdown alone, so the
    // run still ends at 2000 and not at 3500.
    EXPECT_EQ(Send(Frame("@008A00")), Busy0);
    clock.Advance(500);
    EXPECT_EQ(finished, 1);
}

TEST_F(Dispatch, UnitFilter) {
    // Units 0x00 to 0x0F and the broadcast 0xF0 are answered, while 0x10 is dropped without a
    // reply.
    EXPECT_EQ(Send(Frame("@100C00")), std::nullopt);
    EXPECT_EQ(Send(Frame("@0F0C00")), Frame("@0F0C020007"));
    EXPECT_EQ(Send(Frame("@F00C00")), Frame("@F00C020007"));
}

TEST_F(Dispatch, BroadcastUnitTouchesNoTank) {
    for (const char* body : {"@F00100", "@F00400", "@F0030101", "@F00D00", "@F01100"})
        EXPECT_EQ(Send(Frame(body)), std::nullopt) << body;
    // A broadcast measure start sends nothing but still starts a measurement.
    EXPECT_EQ(Send(Frame("@F08A00")), std::nullopt);
    EXPECT_TRUE(timer1.Enabled());
    EXPECT_TRUE(running);
}

TEST_F(Dispatch, UnknownCommands) {
    for (const char* body : {"@000B00", "@001200", "@00FF00"})
        EXPECT_EQ(Send(Frame(body)), std::nullopt) << body;
    // Unknown commands get no reply and start no measurement.
    EXPECT_FALSE(timer1.Enabled());
}

// The command table and the dispatcher's choice of responder know the same codes, and these.
TEST_F(Dispatch, EveryCodeOfTheCommandTableAndNoOther) {
    const std::set<int> codes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                 0x0A, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x83, 0x8A};
    std::optional<DispatchOutcome> outcome;
    dispatcher.SetObserver([&](const DispatchEvent& e) { outcome = e.outcome; });
    // Each of the 256 codes is sent with no data, and the observer's outcome tells whether the
    // dispatcher knew it.
    for (int code = 0; code < 256; ++code) {
        Send(Frame("@00" + HexPair(code) + "00"));
        // A write or a start of measurement would make the next request busy.
        timer1.SetEnabled(false);
        const bool known = codes.contains(code);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome != DispatchOutcome::UnknownCommand, known) << code;
        EXPECT_EQ(FindCommand(static_cast<std::uint8_t>(code)) != nullptr, known) << code;
    }
}

TEST_F(Dispatch, ParameterCommandsWithoutData) {
    for (const char* body : {"@000300", "@000700", "@000A00", "@000E00", "@000F00"})
        EXPECT_EQ(Send(Frame(body)), std::nullopt) << body;
    // These commands need data: without it they get no reply and trigger no measurement.
    EXPECT_FALSE(timer1.Enabled());
}

TEST_F(Dispatch, OversizeRequestGetsNoReply) {
    // 0x36 is 54 data bytes (108 characters) and gets no reply, while 0x35 (53 bytes) is answered,
    // so 53 is the largest length taken when idle.
    EXPECT_EQ(Send(Frame("@000C36" + std::string(108, '0'))), std::nullopt);
    EXPECT_EQ(Send(Frame("@000C35" + std::string(106, '0'))), Idle0);
    EXPECT_EQ(Send(Frame("@0083FF" + std::string(510, '0'))), std::nullopt);
}

TEST_F(Dispatch, TwoRequestsInOneTextAnsweredOnce) {
    EXPECT_EQ(Send(Status0 + Frame("@010C00")), Idle0);
    // The second frame, for unit 01, is neither answered nor kept for later.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Dispatch, FirstMeasurementLastsOneSecond) {
    state.MeasurementSettings.ConvertTime = 5000;
    timer1.SetEnabled(true);  // the start-up measurement
    // Timer1 enabled by hand keeps its initial 1000 ms interval rather than ConvertTime's 5000, so
    // it is busy at 999 and finished at 1000.
    clock.Advance(999);
    EXPECT_EQ(Send(Status0), Busy0);
    clock.Advance(1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Send(Status0), Idle0);
    // A write before any StartMeasurement measures for Timer1's unchanged 1000 ms.
    ASSERT_TRUE(Send(Frame("@00830390000A")));
    clock.Advance(999);
    EXPECT_EQ(Send(Status0), Busy0);
    clock.Advance(1);
    EXPECT_EQ(Send(Status0), Idle0);
}

TEST_F(Dispatch, MeasureCommandBusyForConvertTime) {
    state.MeasurementSettings.ConvertTime = 3000;
    // The measure command itself gets no reply; Timer1 then runs for ConvertTime and is disabled
    // when it ends.
    EXPECT_EQ(Send(Frame("@008A00")), std::nullopt);
    EXPECT_TRUE(running);
    clock.Advance(2999);
    EXPECT_EQ(Send(Status0), Busy0);
    clock.Advance(1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(running);
    EXPECT_EQ(Send(Status0), Idle0);
    EXPECT_FALSE(timer1.Enabled());
}

TEST_F(Dispatch, AutoCycleStopsForHostAndResumesAfterSilence) {
    state.MeasurementSettings.ConvertTime = 1000;
    state.MeasurementSettings.AutoCycle = 6000;
    dispatcher.ResumeAutoCycle();
    // Timer2 fires after AutoCycle, at 6000, and starts a 1000 ms measurement that finishes at
    // 7000.
    clock.Advance(6000);
    EXPECT_TRUE(timer1.Enabled());
    clock.Advance(1000);
    EXPECT_EQ(finished, 1);

    // Garbage is host activity too: the cycle stops and the silence timer starts anew.
    EXPECT_EQ(Send("\x01\x02noise"), std::nullopt);
    EXPECT_FALSE(timer2.Enabled());
    EXPECT_TRUE(timer3.Enabled());
    // Every request restarts Timer3, so the status sent 299000 ms after the noise pushes the
    // 300000 ms silence out to 300000 ms after that status.
    clock.Advance(299000);  // 4 min 59 s
    EXPECT_EQ(Send(Status0), Idle0);
    clock.Advance(299999);
    EXPECT_FALSE(timer2.Enabled());
    clock.Advance(1);
    EXPECT_TRUE(timer2.Enabled());
    EXPECT_FALSE(timer3.Enabled());
    // No measurement ran while the cycle was stopped.
    EXPECT_EQ(finished, 1);
    // The first automatic measurement comes AutoCycle after the silence timer fired.
    clock.Advance(5999);
    EXPECT_FALSE(timer1.Enabled());
    clock.Advance(1);
    EXPECT_TRUE(timer1.Enabled());
}

TEST_F(Dispatch, AutoCycleDuringAMeasurementKeepsItRunning) {
    state.MeasurementSettings.ConvertTime = 3000;
    state.MeasurementSettings.AutoCycle = 2000;  // shorter than a measurement, to overlap
    dispatcher.ResumeAutoCycle();
    clock.Advance(2000);  // the first start; the measurement ends at 5000
    clock.Advance(2000);  // Timer2 fires while measuring, with the same interval: no restart
    EXPECT_EQ(finished, 0);
    clock.Advance(1000);
    EXPECT_EQ(finished, 1);
}

TEST_F(Dispatch, ChangedConvertTimeRestartsARunningMeasurement) {
    state.MeasurementSettings.ConvertTime = 3000;
    state.MeasurementSettings.AutoCycle = 2000;
    dispatcher.ResumeAutoCycle();
    clock.Advance(2000);  // measuring until 5000
    state.MeasurementSettings.ConvertTime = 5000;
    clock.Advance(2000);  // Timer2 at 4000 sets the new interval: the countdown starts anew
    clock.Advance(4999);  // Timer2 fires at 6000 and 8000 with the same interval
    EXPECT_EQ(finished, 0);
    clock.Advance(1);
    // The countdown restarted at the 4000 tick with the new 5000 ms, so it ends at 9000.
    EXPECT_EQ(finished, 1);
}

TEST_F(Dispatch, StartupRequest) {
    const auto reply = Send("@00830391060046*\r");
    EXPECT_EQ(reply, Frame("@0083029100"));
    // The start-up request is answered and starts a measurement and the silence timer, but not the
    // cycle.
    EXPECT_TRUE(timer1.Enabled());
    EXPECT_FALSE(timer2.Enabled());
    EXPECT_TRUE(timer3.Enabled());
}

TEST_F(Dispatch, ObserverSeesEveryOutcome) {
    std::vector<DispatchOutcome> seen;
    std::vector<bool> replied;
    dispatcher.SetObserver([&](const DispatchEvent& e) {
        seen.push_back(e.outcome);
        replied.push_back(e.reply != nullptr);
    });
    Send("noise");
    Send("@000C0034*\r");
    Send(Frame("@100C00"));
    Send(Frame("@00FF00"));
    // Command 03 with a single data byte is Rejected and gets no reply.
    Send(Frame("@00030100"));
    Send(Status0);
    Send(Frame("@008A00"));
    Send(Status0);
    using O = DispatchOutcome;
    EXPECT_EQ(seen, (std::vector<O>{O::NotARequest, O::BadFcs, O::UnitFiltered, O::UnknownCommand,
                                    O::Rejected, O::Answered, O::Answered, O::Busy}));
    EXPECT_EQ(replied, (std::vector<bool>{false, false, false, false, false, true, false, true}));
}

}  // namespace
