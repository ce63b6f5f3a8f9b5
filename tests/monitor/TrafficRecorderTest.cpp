/*
 * Drives a FaultRig's dispatcher and fault injector into one TrafficRecorder, wired as the main
 * window wires them. Time comes from the rig's manual clock. A fake hand-over clock decides the
 * timing the counters record. The tests check the counters after a scripted run, the order of log
 * rows, that pausing stops rows but not counting, and that TrafficLog keeps a ring of its newest
 * rows.
 */
#include "FaultRig.h"
#include "monitor/TrafficRecorder.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;

namespace {

// Built once and reused; each send of it is a separate request.
const std::string Status0 = Frame("@000C00");

// The monitor's recording as the main window wires it: the dispatcher's observer and the fault
// injector's reports feed one recorder, on a manual clock.
class Recording : public ::testing::Test {
protected:
    // Row times come from the rig's manual clock, so they move only on Advance.
    Recording() : recorder(log, counters, [this] { return rig.clock.Now(); }) {
        rig.dispatcher.SetObserver([this](const DispatchEvent& e) { recorder.Record(e); });
        rig.injector.SetReport([this](const WireReport& r) { recorder.Record(r); });
        // Each read adds stepUs to us and returns it, so consecutive reads differ by exactly
        // stepUs. That is how Send's handoverUs becomes the counters' lastUs and maxUs.
        rig.dispatcher.SetHandoverClock([this] { return us += stepUs; });
    }

    // Dispatches text with the hand-over to ComWrite taking handoverUs.
    void Send(const std::string& text, std::int64_t handoverUs = 1) {
        // Set before dispatching, because the hand-over clock reads it during DispatchRequest.
        stepUs = handoverUs;
        rig.dispatcher.DispatchRequest(text);
    }

    FaultRig rig;
    TrafficLog log;
    TrafficCounters counters;
    TrafficRecorder recorder;
    std::int64_t us = 0;
    std::int64_t stepUs = 1;
};

// There are 11 sends. The garbage and the bad FCS are the only ones that are not valid requests,
// so 11 - 2 = 9. The filtered, unknown and rejected frames count as valid. Two replies are busy:
// the one sent while the write's measurement runs, and the forced one.
TEST_F(Recording, CountersAfterAScriptedRun) {
    Send("@00830391060046*\r", 30);  // answered; the write starts a measurement
    Send(Status0, 12);               // busy
    rig.clock.Advance(1000);
    Send(Status0, 55);
    Send("garbage");
    Send("@000C0034*\r");
    Send(Frame("@100C00"));
    Send(Frame("@00FF00"));
    Send(Frame("@00030100"));
    FaultSettings faults;
    faults.noReply.next = true;
    rig.Filter(faults);
    Send(Frame("@000400"));  // answered, but the reply is withheld
    faults = {};
    faults.forcedBusy = true;
    rig.Filter(faults);
    Send(Status0, 20);
    faults = {};
    faults.delayMs = 100;
    rig.Filter(faults);
    Send(Status0, 99);  // written late, so not timed
    // The delayed reply is still held here; it becomes the fifth only after the clock advances
    // past its 100 ms.
    EXPECT_EQ(counters.repliesSent, 4u);
    rig.clock.Advance(100);
    recorder.RecordTransmissionError();

    EXPECT_EQ(counters.received, 11u);
    EXPECT_EQ(counters.validRequests, 9u);
    EXPECT_EQ(counters.repliesSent, 5u);
    EXPECT_EQ(counters.busyReplies, 2u);
    EXPECT_EQ(counters.notARequest, 1u);
    EXPECT_EQ(counters.badFcs, 1u);
    EXPECT_EQ(counters.unitFiltered, 1u);
    EXPECT_EQ(counters.unknownCommand, 1u);
    EXPECT_EQ(counters.rejected, 1u);
    EXPECT_EQ(counters.transmissionErrors, 1u);
    // The value is 20 from the forced-busy send, not 99, because the delayed reply is not timed.
    // The value 55 is the largest of the timed hand-overs.
    EXPECT_EQ(counters.lastUs, 20);
    EXPECT_EQ(counters.maxUs, 55);

    counters.Reset();
    EXPECT_EQ(counters.received, 0u);
    // After Reset, -1 stands for no hand-over measured yet.
    EXPECT_EQ(counters.maxUs, -1);
}

TEST_F(Recording, EachReplyIsListedAfterItsRequest) {
    rig.dispatcher.Timer1Timer();
    Send(Status0);
    FaultSettings faults;
    faults.noReply.next = true;
    rig.Filter(faults);
    Send(Status0);
    faults = {};
    faults.badFcs.every = 1;
    faults.delayMs = 300;
    rig.Filter(faults);
    Send(Status0);
    Send("garbage");
    rig.clock.Advance(300);

    using D = TrafficDirection;
    struct Expected {
        D direction;
        bool written;
        unsigned faults;
        std::int64_t timeMs;
    };
    // A withheld reply still gets a Sent row, with written false. The delayed reply's row comes
    // after the later garbage row, stamped 300 ms, when it was actually written.
    const std::vector<Expected> expected = {
        {D::Received, true, 0, 0},
        {D::Sent, true, 0, 0},
        {D::Received, true, 0, 0},
        {D::Sent, false, FaultNoReply, 0},
        {D::Received, true, 0, 0},
        {D::Received, true, 0, 0},
        {D::Sent, true, FaultBadFcs | FaultDelayed, 300},
    };
    ASSERT_EQ(log.Size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.At(i).direction, expected[i].direction);
        EXPECT_EQ(log.At(i).written, expected[i].written);
        EXPECT_EQ(log.At(i).faults, expected[i].faults);
        EXPECT_EQ(log.At(i).timeMs, expected[i].timeMs);
    }
    EXPECT_EQ(log.At(6).delayMs, 300);
    EXPECT_EQ(log.At(5).text, "garbage");
    EXPECT_EQ(log.At(5).outcome, DispatchOutcome::NotARequest);
}

// The delayed reply is written during the pause, at Advance(5), so it adds to repliesSent without
// a row. After the pause, one request and its delayed reply make two rows.
TEST_F(Recording, PauseStopsTheRowsButNotTheCounters) {
    rig.dispatcher.Timer1Timer();
    recorder.SetPaused(true);
    Send(Status0);
    FaultSettings faults;
    faults.delayMs = 5;
    rig.Filter(faults);
    Send(Status0);
    rig.clock.Advance(5);
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_EQ(counters.received, 2u);
    EXPECT_EQ(counters.repliesSent, 2u);
    recorder.SetPaused(false);
    Send(Status0);
    rig.clock.Advance(5);
    EXPECT_EQ(log.Size(), 2u);
}

// Rows carry sequence numbers from 0. After 10005 appends, rows 0 to 4 are gone, and Find misses
// both dropped and future numbers. Clear keeps the sequence counter, so the next row is 10005.
TEST(TrafficRing, KeepsTheNewestTenThousandRows) {
    TrafficLog log;
    ASSERT_EQ(log.Capacity(), 10000u);
    for (int i = 0; i < 10005; ++i)
        log.Append().text = std::to_string(i);
    EXPECT_EQ(log.Size(), 10000u);
    EXPECT_EQ(log.At(0).text, "5");
    EXPECT_EQ(log.At(9999).text, "10004");
    EXPECT_EQ(log.Find(4), nullptr);
    ASSERT_NE(log.Find(5), nullptr);
    EXPECT_EQ(log.Find(5)->text, "5");
    EXPECT_EQ(log.Find(10005), nullptr);

    log.Clear();
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_EQ(log.Find(10004), nullptr);
    log.Append().text = "next";
    EXPECT_EQ(log.At(0).text, "next");
    EXPECT_EQ(log.FirstSeq(), 10005u);
}

}  // namespace
