#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "monitor/TrafficCounters.h"
#include "monitor/TrafficLog.h"

namespace hostlink {
struct DispatchEvent;
}
namespace faults {
struct WireReport;
}

namespace monitor {

// Turns what the dispatcher's observer and the reply filter report into the monitor's rows and
// counters. It runs after ComWrite has been called, and it keeps only raw texts: everything a
// person reads is made later, when a row is shown.
class TrafficRecorder {
public:
    using Clock = std::function<std::int64_t()>;  // wall clock, milliseconds since the epoch

    TrafficRecorder(TrafficLog& log, TrafficCounters& counters, Clock wallMs);

    // While paused no rows are added; the counters go on counting.
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }

    // The dispatcher's observer.
    void Record(const hostlink::DispatchEvent& event);
    // The reply filter's report. A report made during a dispatch speaks for that dispatch's
    // reply and is listed after its received text.
    void Record(const faults::WireReport& report);
    void RecordTransmissionError() { counters_.CountTransmissionError(); }

private:
    void AppendSent(std::int64_t timeMs, std::string_view text, bool written, unsigned faults,
                    int delayMs);

    TrafficLog& log_;
    TrafficCounters& counters_;
    Clock wallMs_;
    bool paused_ = false;
    // The filter's word on the reply of the dispatch under way, waiting for its received text.
    bool filtered_ = false;
    bool pendingHeld_ = false;  // held back for a delay: its row comes when it is written
    TrafficRow pending_;
};

}  // namespace monitor
