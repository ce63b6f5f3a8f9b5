/*
 * Drives a ManualTimer of interval 100 on a ManualClock, recording clock.Now() at each tick. The
 * tests pin when ticks fall: once each interval after the timer is enabled, none while it is
 * disabled, a countdown restarted by a new interval but not by enabling again, and several timers
 * firing in time order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/ManualClock.h"

using namespace hostlink;

namespace {

class ManualClockTest : public ::testing::Test {
protected:
    ManualClockTest() {
        timer.SetOnTick([this] { ticks.push_back(clock.Now()); });
    }
    ManualClock clock;
    ManualTimer timer{clock, 100};
    std::vector<std::int64_t> ticks;
};

TEST_F(ManualClockTest, RepeatsUntilSwitchedOff) {
    timer.SetEnabled(true);
    clock.Advance(350);
    // Advancing by 350 fires at 100, 200 and 300, so Now() during a tick is its due time, not the
    // end of the advance.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{100, 200, 300}));
    timer.SetEnabled(false);
    clock.Advance(1000);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(ManualClockTest, SwitchingOnAgainChangesNothing) {
    timer.SetEnabled(true);
    clock.Advance(60);
    timer.SetEnabled(true);
    timer.SetInterval(100);
    clock.Advance(40);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{100}));
}

TEST_F(ManualClockTest, NewIntervalRestartsTheCountdown) {
    timer.SetEnabled(true);
    clock.Advance(60);
    timer.SetInterval(50);
    clock.Advance(49);
    EXPECT_TRUE(ticks.empty());
    clock.Advance(1);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{110}));
}

TEST_F(ManualClockTest, IntervalOfADisabledTimerWaitsForTheStart) {
    timer.SetInterval(30);
    clock.Advance(100);
    timer.SetEnabled(true);
    clock.Advance(30);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{130}));
}

TEST_F(ManualClockTest, TimersFireInTimeOrder) {
    ManualTimer other(clock, 70);
    // Negated times tell the other timer's ticks apart in the shared list.
    other.SetOnTick([&] { ticks.push_back(-clock.Now()); });
    timer.SetEnabled(true);
    other.SetEnabled(true);
    clock.Advance(210);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{-70, 100, -140, 200, -210}));
}

}  // namespace
