#include "station/QtTimer.h"

using namespace hostlink;

namespace station {

QtTimer::QtTimer(int intervalMs) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (tick_) tick_();
    });
}

void QtTimer::SetEnabled(bool enabled) {
    if (enabled == timer_.isActive()) return;
    if (enabled) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

void QtTimer::SetInterval(int ms) {
    // QTimer::setInterval restarts an active timer, which is the wanted rule for a new value.
    if (ms == timer_.interval()) return;
    timer_.setInterval(ms);
}

}  // namespace station
