/*
 * Turns dispatch events and reply filter reports into log rows and counter updates. A report made
 * during a dispatch comes before that dispatch's event. It is kept in pending_, and the event then
 * appends the received row followed by the pending sent row. A late report, for a held reply
 * written afterwards, appends its own sent row.
 */
#include "monitor/TrafficRecorder.h"

#include <utility>

#include "faults/FaultInjector.h"
#include "hostlink/Dispatcher.h"

using namespace model;
using namespace hostlink;
using namespace faults;

namespace monitor {

TrafficRecorder::TrafficRecorder(TrafficLog& log, TrafficCounters& counters, Clock wallMs)
    : log_(log), counters_(counters), wallMs_(std::move(wallMs)) {}

void TrafficRecorder::Record(const DispatchEvent& event) {
    // Clearing the flag ties a filter report to this one dispatch only.
    const bool filtered = std::exchange(filtered_, false);
    // Counted before the pause check, so the counters go on while paused.
    counters_.Count(event, !filtered);
    if (paused_) return;

    const std::int64_t now = wallMs_();
    TrafficRow& in = log_.Append();
    in.timeMs = now;
    in.direction = TrafficDirection::Received;
    in.text.assign(event.received);
    in.outcome = event.outcome;
    in.expectedFcs = event.parse ? event.parse->expectedFcs : 0;
    in.receivedFcs = event.parse ? event.parse->receivedFcs : 0;
    // Every field is set because Append hands back a used slot that still holds an old row's
    // values.
    in.written = true;
    in.faults = 0;
    in.delayMs = 0;

    if (filtered) {
        // A reply held back for a delay gets its row when it is written.
        if (!pendingHeld_) {
            AppendSent(now, pending_.text, pending_.written, pending_.faults, pending_.delayMs);
        }
    } else if (event.reply) {
        AppendSent(now, *event.reply, true, 0, 0);
    }
}

void TrafficRecorder::Record(const WireReport& report) {
    counters_.Count(report);
    if (!report.late) {
        filtered_ = true;
        pending_.text.assign(report.text);
        pending_.written = report.kind == WireReport::Written;
        pending_.faults = report.faults;
        pending_.delayMs = report.delayMs;
        pendingHeld_ = report.kind == WireReport::Held;
        return;
    }
    // A late Held report adds no row; a late written or withheld reply does, unless paused.
    if (report.kind == WireReport::Held || paused_) return;
    AppendSent(wallMs_(), report.text, report.kind == WireReport::Written, report.faults,
               report.delayMs);
}

void TrafficRecorder::AppendSent(std::int64_t timeMs, std::string_view text, bool written,
                                 unsigned faults, int delayMs) {
    TrafficRow& out = log_.Append();
    out.timeMs = timeMs;
    out.direction = TrafficDirection::Sent;
    out.text.assign(text);
    out.outcome = DispatchOutcome::Answered;
    out.expectedFcs = 0;
    out.receivedFcs = 0;
    out.written = written;
    out.faults = faults;
    out.delayMs = delayMs;
}

}  // namespace monitor
