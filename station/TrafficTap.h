#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string_view>

#include "faults/FaultInjector.h"
#include "monitor/TrafficCounters.h"
#include "monitor/TrafficLog.h"
#include "monitor/TrafficRecorder.h"
#include "station/QtTimer.h"

namespace hostlink {
class Dispatcher;
}

namespace station {

// What ties the traffic monitor to the dispatcher, which knows nothing of it: the observer hook
// and the reply filter are set only while a viewer is attached (the monitor, the control API),
// so an unwatched line costs the reply path nothing. Main thread only.
class TrafficTap {
public:
    explicit TrafficTap(hostlink::Dispatcher& dispatcher);
    ~TrafficTap();
    TrafficTap(const TrafficTap&) = delete;
    TrafficTap& operator=(const TrafficTap&) = delete;

    // A viewer calls these as it is shown and closed; each viewer counts once, however often
    // it calls. The monitor is the viewer without a name.
    void Attach(const void* viewer = nullptr);
    void Detach(const void* viewer = nullptr);
    void DetachAll();
    bool Attached() const { return !viewers_.empty(); }

    // The fault settings, from the monitor's panel or the control API; they act only while a
    // viewer is attached. setter is the viewer that sets them (the monitor has none): once it
    // leaves, faults it set stop, so that the monitor's faults never outlive its window, even
    // while the control API keeps the tap.
    void SetFaults(const faults::FaultSettings& settings, const void* setter = nullptr);
    const faults::FaultInjector& Faults() const { return injector_; }
    bool FaultsActing() const { return Attached() && injector_.Settings().AnyOn(); }
    // Counts every SetFaults, so that a view can tell the settings were changed elsewhere.
    std::uint64_t FaultsRevision() const { return faultsRevision_; }
    // Told after each change of the settings and each attach or detach.
    void SetFaultsHook(std::function<void()> hook) { faultsHook_ = std::move(hook); }

    // A write the link reports as failed counts as a transmission error.
    void WriteFailed();

    monitor::TrafficLog& Log() { return log_; }
    monitor::TrafficCounters& Counters() { return counters_; }
    monitor::TrafficRecorder& Recorder() { return recorder_; }

private:
    void InstallFilter();
    void Connect();
    void Disconnect();

    hostlink::Dispatcher& dispatcher_;
    monitor::TrafficLog log_;
    monitor::TrafficCounters counters_;
    monitor::TrafficRecorder recorder_;
    QtTimer delayTimer_{0};
    faults::FaultInjector injector_;
    std::set<const void*> viewers_;
    const void* faultsSetter_ = nullptr;
    std::uint64_t faultsRevision_ = 0;
    std::function<void()> faultsHook_;
};

}  // namespace station
