#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "hostlink/Timer.h"

class ManualClock;

// A timer driven by a ManualClock instead of real time, so scheduling can be checked exactly.
class ManualTimer : public hostlink::Timer {
public:
    explicit ManualTimer(ManualClock& clock, int intervalMs = 1000);
    ~ManualTimer() override;
    ManualTimer(const ManualTimer&) = delete;
    ManualTimer& operator=(const ManualTimer&) = delete;

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    void SetInterval(int ms) override;
    int Interval() const override { return interval_; }
    void SetOnTick(std::function<void()> tick) override { tick_ = std::move(tick); }

    // Time at which the running countdown ends.
    std::int64_t Deadline() const { return deadline_; }

private:
    friend class ManualClock;
    void Fire();
    void Restart();

    ManualClock& clock_;
    bool enabled_ = false;
    int interval_;
    std::int64_t deadline_ = 0;
    std::function<void()> tick_;
};

// Milliseconds that pass only when a test says so. Advancing fires every countdown that ends on
// the way, in time order, each at its own moment.
class ManualClock {
public:
    std::int64_t Now() const { return now_; }
    void Advance(std::int64_t ms);

private:
    friend class ManualTimer;
    std::vector<ManualTimer*> timers_;
    std::int64_t now_ = 0;
};
