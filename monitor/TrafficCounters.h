#pragma once

#include <cstdint>

namespace hostlink {
struct DispatchEvent;
}
namespace faults {
struct WireReport;
}

namespace monitor {

// The monitor's statistics since the start or the last reset.
struct TrafficCounters {
    std::uint64_t received = 0;        // texts handed to the dispatcher
    std::uint64_t validRequests = 0;   // of them, sound requests with a matching FCS
    std::uint64_t repliesSent = 0;     // texts that went to ComWrite, faulty ones included
    std::uint64_t busyReplies = 0;     // of them, busy replies (the device's own or forced)
    std::uint64_t badFcs = 0;          // requests whose check sum did not match
    std::uint64_t notARequest = 0;     // texts that are no request at all
    std::uint64_t unitFiltered = 0;    // requests for a unit the system does not answer
    std::uint64_t unknownCommand = 0;  // requests with a command code not in the table
    std::uint64_t rejected = 0;        // requests the responder refused
    std::uint64_t transmissionErrors = 0;
    // Microseconds from the hand-over of a received text to ComWrite; -1 until one is timed.
    std::int64_t lastUs = -1;
    std::int64_t maxUs = -1;

    // A handled text; wireReplyFromEvent counts the event's reply as written (no reply filter).
    void Count(const hostlink::DispatchEvent& event, bool wireReplyFromEvent);
    // A reply the filter wrote, withheld or holds back: only written ones count as sent.
    void Count(const faults::WireReport& report);
    void CountTransmissionError() { ++transmissionErrors; }
    void Reset() { *this = TrafficCounters{}; }
};

}  // namespace monitor
