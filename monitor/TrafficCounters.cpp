/*
 * Adds the dispatcher's events and the reply filter's reports to the counters. An event counts the
 * received text, its outcome and its hand-over time; a report counts only replies that reached
 * ComWrite.
 */
#include "monitor/TrafficCounters.h"

#include <algorithm>

#include "faults/FaultInjector.h"
#include "hostlink/Dispatcher.h"

using namespace model;
using namespace hostlink;
using namespace faults;

namespace monitor {

void TrafficCounters::Count(const DispatchEvent& event, bool wireReplyFromEvent) {
    // Every outcome but NotARequest and BadFcs also counts as a valid request.
    ++received;
    switch (event.outcome) {
        case DispatchOutcome::NotARequest:
            ++notARequest;
            break;
        case DispatchOutcome::BadFcs:
            ++badFcs;
            break;
        case DispatchOutcome::UnitFiltered:
            ++unitFiltered;
            ++validRequests;
            break;
        case DispatchOutcome::UnknownCommand:
            ++unknownCommand;
            ++validRequests;
            break;
        case DispatchOutcome::Rejected:
            ++rejected;
            ++validRequests;
            break;
        case DispatchOutcome::Answered:
        case DispatchOutcome::Busy:
            ++validRequests;
            break;
    }
    // With a filter, the reply is counted from its Written report instead, so it is not counted
    // twice.
    if (wireReplyFromEvent && event.reply) {
        ++repliesSent;
        if (event.outcome == DispatchOutcome::Busy) ++busyReplies;
    }
    // A negative time means none was taken, and leaves both times as they were.
    if (event.handoverUs >= 0) {
        lastUs = event.handoverUs;
        maxUs = std::max(maxUs, event.handoverUs);
    }
}

void TrafficCounters::Count(const WireReport& report) {
    if (report.kind != WireReport::Written) return;
    ++repliesSent;
    if (report.busy) ++busyReplies;
}

}  // namespace monitor
