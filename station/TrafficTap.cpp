#include "station/TrafficTap.h"

#include <QDateTime>

#include <chrono>

#include "hostlink/Dispatcher.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;

namespace station {

namespace {

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SteadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TrafficTap::TrafficTap(Dispatcher& dispatcher)
    : dispatcher_(dispatcher),
      recorder_(log_, counters_, [] { return QDateTime::currentMSecsSinceEpoch(); }),
      injector_(delayTimer_, SteadyMs,
                [this](std::string_view text) { dispatcher_.WriteReply(text); }) {
    injector_.SetReport([this](const WireReport& report) { recorder_.Record(report); });
}

TrafficTap::~TrafficTap() {
    faultsHook_ = nullptr;
    DetachAll();
}

void TrafficTap::Attach(const void* viewer) {
    const bool first = viewers_.empty();
    if (!viewers_.insert(viewer).second) return;
    if (first) Connect();
    if (faultsHook_) faultsHook_();
}

void TrafficTap::Detach(const void* viewer) {
    if (viewers_.erase(viewer) == 0) return;
    // A viewer's faults leave with it, also when no viewer stays: another viewer attached later
    // (one that only watches, like the trend plot) must not bring them back onto the wire.
    if (viewer == faultsSetter_ && injector_.Settings().AnyOn()) SetFaults(FaultSettings{}, viewer);
    if (viewers_.empty()) Disconnect();
    if (faultsHook_) faultsHook_();
}

void TrafficTap::DetachAll() {
    if (viewers_.empty()) return;
    viewers_.clear();
    Disconnect();
    if (faultsHook_) faultsHook_();
}

void TrafficTap::Connect() {
    dispatcher_.SetHandoverClock(SteadyUs);
    dispatcher_.SetObserver([this](const DispatchEvent& event) { recorder_.Record(event); });
    InstallFilter();
}

void TrafficTap::Disconnect() {
    dispatcher_.SetReplyFilter(nullptr);
    dispatcher_.SetObserver({});
    dispatcher_.SetHandoverClock({});
}

void TrafficTap::SetFaults(const FaultSettings& settings, const void* setter) {
    faultsSetter_ = setter;
    injector_.SetSettings(settings);
    ++faultsRevision_;
    InstallFilter();
    if (faultsHook_) faultsHook_();
}

void TrafficTap::InstallFilter() {
    if (!Attached()) return;
    // With every fault off the replies take the dispatcher's own path; replies still held back
    // keep the filter in place so that none is overtaken.
    const bool needed = injector_.Settings().AnyOn() || injector_.Held() > 0;
    dispatcher_.SetReplyFilter(needed ? &injector_ : nullptr);
}

void TrafficTap::WriteFailed() {
    if (Attached()) recorder_.RecordTransmissionError();
}

}  // namespace station
