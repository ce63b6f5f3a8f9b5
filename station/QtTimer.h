#pragma once

#include <QTimer>

#include "hostlink/Timer.h"

namespace station {

// A Timer on a QTimer. QTimer::start() restarts a running timer, so switching an enabled timer
// on again must not reach it.
//
// The timer is precise: Qt's default coarse timers may fire up to 5 % early, and a measurement
// must last its whole ConvertTime, since a host that waits that long before it reads expects
// the new values.
class QtTimer : public hostlink::Timer {
public:
    explicit QtTimer(int intervalMs = 1000);

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return timer_.isActive(); }
    void SetInterval(int ms) override;
    int Interval() const override { return timer_.interval(); }
    void SetOnTick(std::function<void()> tick) override { tick_ = std::move(tick); }

    int RemainingMs() const { return timer_.remainingTime(); }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

}  // namespace station
