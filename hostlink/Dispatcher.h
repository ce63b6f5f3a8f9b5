#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "hostlink/Codec.h"
#include "hostlink/ReplyFilter.h"
#include "hostlink/Timer.h"
#include "model/Settings.h"

namespace hostlink {

// What became of one received text.
enum class DispatchOutcome {
    Answered,        // handled; a reply went out unless the command has none (0x8A)
    Busy,            // a measurement was running: the busy reply went out
    NotARequest,     // no "@" at the start, or a header field that is not a hex pair
    BadFcs,          // the check sum did not match
    UnitFiltered,    // a unit number the system does not answer
    UnknownCommand,  // a command code not in the table
    Rejected,        // the responder refused the request's data
};

struct DispatchEvent {
    std::string_view received;
    // The reply built, or nullptr for silence. It went to ComWrite unless a reply filter is set.
    const std::string* reply = nullptr;
    DispatchOutcome outcome = DispatchOutcome::NotARequest;
    const ParseResult* parse = nullptr;  // header fields and both check sums
    // Microseconds from the hand-over of the text to the call of ComWrite, or -1 when nothing
    // was written during the dispatch or no hand-over clock is set.
    std::int64_t handoverUs = -1;
};

// Where the dispatcher's results go, so it runs with no serial port and no window.
struct DispatcherSinks {
    std::function<void(std::string_view)> ComWrite;
    // true when a measurement starts; its end goes through FinishMeasurement.
    std::function<void(bool)> ShowMeasurementRunning;
    // The end of a measurement, after Timer1 has been switched off.
    std::function<void()> FinishMeasurement;
    // Called after every received text has been handled; unset costs nothing.
    std::function<void(const DispatchEvent&)> Observer;
};

// The host-silence time after which the automatic cycle resumes.
inline constexpr int HostSilenceMs = 300000;
// The most data bytes a request may carry.
inline constexpr std::size_t MaxRequestDataBytes = 53;

// The HostLink responder: checks each received text, answers it from the tank records and
// schedules the simulated measurements on its three timers. Main thread only.
class Dispatcher {
public:
    Dispatcher(model::SystemState& state, Timer& timer1, Timer& timer2, Timer& timer3,
               DispatcherSinks sinks);

    // Returns the reply built, or nothing. The reply is also kept in ReplyText.
    std::optional<std::string_view> DispatchRequest(std::string_view text);
    const std::string& ReplyText() const { return replyText_; }

    void StartMeasurement();
    void ResumeAutoCycle();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    void SetObserver(std::function<void(const DispatchEvent&)> observer) {
        sinks_.Observer = std::move(observer);
    }
    // A microsecond clock for the observer's handoverUs; read only while an observer is set.
    void SetHandoverClock(std::function<std::int64_t()> nowUs) { nowUs_ = std::move(nowUs); }
    // With a filter, replies no longer go straight to ComWrite: the filter is handed every text
    // once the dispatcher has done all its work, and writes through WriteReply what it chooses.
    // nullptr restores the direct path.
    void SetReplyFilter(ReplyFilter* filter) { filter_ = filter; }
    // Hands text to ComWrite, taking the hand-over time when a timed dispatch is under way.
    void WriteReply(std::string_view text);

private:
    DispatchOutcome Handle(const HostLinkRequest& request, bool& replied);
    bool RunResponder(const HostLinkRequest& request, bool& known);
    void Send();

    model::SystemState& state_;
    Timer& timer1_;
    Timer& timer2_;
    Timer& timer3_;
    DispatcherSinks sinks_;
    std::string replyText_;
    std::string work_;
    ReplyFilter* filter_ = nullptr;
    std::function<std::int64_t()> nowUs_;
    std::int64_t handedOverAt_ = -1;  // while a timed dispatch runs
    std::int64_t writtenAt_ = -1;
};

}  // namespace hostlink
