#include "support/ManualClock.h"

#include <algorithm>

using namespace hostlink;

ManualTimer::ManualTimer(ManualClock& clock, int intervalMs)
    : clock_(clock), interval_(intervalMs) {
    clock_.timers_.push_back(this);
}

ManualTimer::~ManualTimer() {
    std::erase(clock_.timers_, this);
}

void ManualTimer::Restart() {
    // A zero interval would fire forever within one instant; a real timer waits at least a tick.
    deadline_ = clock_.Now() + std::max(1, interval_);
}

void ManualTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) Restart();
}

void ManualTimer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_) Restart();
}

void ManualTimer::Fire() {
    // The next countdown starts before the tick, so a tick that changes the interval or switches
    // the timer off has the last word.
    Restart();
    if (tick_) tick_();
}

void ManualClock::Advance(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    for (;;) {
        ManualTimer* next = nullptr;
        for (ManualTimer* t : timers_) {
            if (t->enabled_ && t->deadline_ <= end && (!next || t->deadline_ < next->deadline_))
                next = t;
        }
        if (!next) break;
        now_ = std::max(now_, next->deadline_);
        next->Fire();
    }
    now_ = end;
}
