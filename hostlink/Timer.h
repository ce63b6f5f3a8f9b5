#pragma once

#include <functional>

namespace hostlink {

// A main-thread timer with an enabled flag and an interval, as the measurement scheduling needs
// it. Implementations keep these rules:
// - switching a disabled timer on starts a full countdown; switching it off stops it;
// - switching an enabled timer on again, or setting the interval it already has, changes nothing;
// - setting a different interval on an enabled timer restarts its countdown;
// - when a countdown ends the tick runs on the main thread and, unless the tick switches the
//   timer off, the next countdown begins.
class Timer {
public:
    virtual ~Timer() = default;

    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
    virtual void SetOnTick(std::function<void()> tick) = 0;
};

}  // namespace hostlink
