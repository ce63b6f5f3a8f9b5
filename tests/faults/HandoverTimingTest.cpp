/*
 * Measures the microseconds from the hand-over of a reply to its COM write, as reported in
 * DispatchEvent.handoverUs to an observer. The fixture replaces the hand-over clock with a
 * scripted list of readings and counts how often it is read. A written reply takes two readings,
 * and their difference is reported. A dispatch without a reply reports -1. With no observer, the
 * clock is never read, and a reply that a filter delays takes only its hand-over reading.
 */
#include "FaultRig.h"

using namespace model;
using namespace hostlink;
using namespace faults;

namespace {

const std::string Status0 = Frame("@000C00");

// The hand-over clock reads the given microseconds, one per call.
class Handover : public ::testing::Test {
protected:
    Handover() {
        rig.dispatcher.Timer1Timer();
        rig.dispatcher.SetHandoverClock([this] {
            ++reads;
            // The nth read returns the nth scripted reading, or 0 when nothing is scripted.
            return readings.empty() ? 0 : readings[reads - 1];
        });
    }

    void Observe() {
        rig.dispatcher.SetObserver(
            [this](const DispatchEvent& e) { seen.push_back(e.handoverUs); });
    }

    FaultRig rig;
    std::vector<std::int64_t> readings;
    std::size_t reads = 0;
    std::vector<std::int64_t> seen;
};

TEST_F(Handover, TimedFromTheHandOverToComWrite) {
    Observe();
    // Two readings per answered dispatch: 1042-1000=42 and 2007-2000=7.
    readings = {1000, 1042, 2000, 2007};
    rig.Dispatch(Status0);
    rig.Dispatch(Status0);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{42, 7}));
}

TEST_F(Handover, SilenceIsNotTimed) {
    Observe();
    readings = {1000, 2000};
    rig.Dispatch("garbage");
    rig.Dispatch(Frame("@008A00"));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{-1, -1}));
}

TEST_F(Handover, NoObserverReadsNoClock) {
    rig.Dispatch(Status0);
    rig.Dispatch("garbage");
    EXPECT_EQ(reads, 0u);
    EXPECT_EQ(rig.wire.size(), 1u);
}

TEST_F(Handover, AFilterWriteIsTimedButADelayedOneIsNot) {
    Observe();
    readings = {1000, 1100, 2000, 9000};
    // A filter with all faults off writes straight away, so it is timed as 1100-1000=100.
    rig.Filter(FaultSettings{});
    rig.Dispatch(Status0);
    FaultSettings delayed;
    delayed.delayMs = 10;
    rig.Filter(delayed);
    rig.Dispatch(Status0);
    rig.clock.Advance(10);
    EXPECT_EQ(rig.wire.size(), 2u);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{100, -1}));
    EXPECT_EQ(reads, 3u);  // the late write took no reading
}

}  // namespace
