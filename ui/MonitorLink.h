#pragma once

#include <memory>
#include <string_view>

#include "hostlink/FaultInjector.h"
#include "hostlink/TrafficCounters.h"
#include "hostlink/TrafficLog.h"
#include "hostlink/TrafficRecorder.h"
#include "ui/QtTimer.h"

class Dispatcher;
class QWidget;
class TrafficMonitor;

// What ties the traffic monitor to the dispatcher, which knows nothing of it: the observer hook
// and the reply filter are set only while the monitor window is open, so a closed monitor costs
// the reply path nothing. Main thread only.
class MonitorLink {
public:
    explicit MonitorLink(Dispatcher& dispatcher);
    ~MonitorLink();
    MonitorLink(const MonitorLink&) = delete;
    MonitorLink& operator=(const MonitorLink&) = delete;

    // Shows the monitor window (made on first use) beside parent; it is not modal.
    void Open(QWidget* parent);
    TrafficMonitor* Window() const { return window_.get(); }

    // The window calls these as it is shown and closed.
    void Attach();
    void Detach();
    bool Attached() const { return attached_; }

    // The fault panel's settings; they act only while the monitor is open.
    void SetFaults(const FaultSettings& settings);
    const FaultInjector& Faults() const { return injector_; }

    // A text for the link status field: a failed write counts as a transmission error.
    void LinkStatus(std::string_view text);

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
    std::unique_ptr<TrafficMonitor> window_;
};
