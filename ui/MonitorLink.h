#pragma once

#include <memory>
#include <string>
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

    // Where the operator left the window: a section of its own in Sondrix.ini.
    static constexpr std::string_view PlaceSection = "TRAFFIC MONITOR";
    // Narrower or lower than this (or than its layout allows), the window covers the main
    // window rather than shrink.
    static constexpr int MinimumWidth = 640;
    static constexpr int MinimumHeight = 400;

    // The settings file that keeps the window's place; none, and the place is not kept.
    void SetIniPath(std::string path) { iniPath_ = std::move(path); }

    // Shows the monitor window; it is not modal. Made on first use, where the operator left it
    // last time, else beside parent.
    void Open(QWidget* parent);
    // Closes the window if it is open (which keeps its place), as the program ends.
    void Close();
    TrafficMonitor* Window() const { return window_.get(); }

    // The window calls this as it is closed. A failed save is not reported: the place is a
    // convenience, and the settings' own save reports a file that cannot be written.
    void SavePlace();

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
    void PlaceWindow(QWidget* parent);

    Dispatcher& dispatcher_;
    TrafficLog log_;
    TrafficCounters counters_;
    TrafficRecorder recorder_;
    QtTimer delayTimer_{0};
    FaultInjector injector_;
    bool attached_ = false;
    std::string iniPath_;
    std::unique_ptr<TrafficMonitor> window_;
};
