#pragma once

#include <string_view>

#include "hostlink/FaultInjector.h"
#include "hostlink/TrafficCounters.h"
#include "hostlink/TrafficLog.h"
#include "hostlink/TrafficRecorder.h"
#include "station/QtTimer.h"

class Dispatcher;

// What ties the traffic monitor to the dispatcher, which knows nothing of it: the observer hook
// and the reply filter are set only while a viewer is attached, so an unwatched line costs the
// reply path nothing. Main thread only.
class TrafficTap {
public:
    explicit TrafficTap(Dispatcher& dispatcher);
    ~TrafficTap();
    TrafficTap(const TrafficTap&) = delete;
    TrafficTap& operator=(const TrafficTap&) = delete;

    // A viewer calls these as it is shown and closed.
    void Attach();
    void Detach();
    bool Attached() const { return attached_; }

    // The fault panel's settings; they act only while a viewer is attached.
    void SetFaults(const FaultSettings& settings);
    const FaultInjector& Faults() const { return injector_; }

    // A write the link reports as failed counts as a transmission error.
    void WriteFailed();

    TrafficLog& Log() { return log_; }
    TrafficCounters& Counters() { return counters_; }
    TrafficRecorder& Recorder() { return recorder_; }

private:
    void InstallFilter();

    Dispatcher& dispatcher_;
    TrafficLog log_;
    TrafficCounters counters_;
    TrafficRecorder recorder_;
    QtTimer delayTimer_{0};
    FaultInjector injector_;
    bool attached_ = false;
};
