#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "hostlink/Codec.h"
#include "hostlink/Timer.h"
#include "model/Settings.h"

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
    const std::string* reply = nullptr;  // the reply sent, or nullptr for silence
    DispatchOutcome outcome = DispatchOutcome::NotARequest;
    const ParseResult* parse = nullptr;  // header fields and both check sums
};

// Where the dispatcher's results go, so it runs with no serial port and no window.
struct DispatcherSinks {
    std::function<void(std::string_view)> ComWrite;
    std::function<void(std::string_view)> ShowMeasurementField;
    // The end of a measurement, after Timer1 has been switched off.
    std::function<void()> FinishMeasurement;
    // Called after every received text has been handled; unset costs nothing.
    std::function<void(const DispatchEvent&)> Observer;
};

// The measurement field's text while a measurement runs.
inline constexpr std::string_view MeasurementFieldText = "Измерение";
// The host-silence time after which the automatic cycle resumes.
inline constexpr int HostSilenceMs = 300000;
// The most data bytes a request may carry.
inline constexpr std::size_t MaxRequestDataBytes = 53;

// The HostLink responder: checks each received text, answers it from the tank records and
// schedules the simulated measurements on its three timers. Main thread only.
class Dispatcher {
public:
    Dispatcher(SystemState& state, Timer& timer1, Timer& timer2, Timer& timer3,
               DispatcherSinks sinks);

    // Returns the reply sent, or nothing. The reply is also kept in ReplyText.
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

private:
    DispatchOutcome Handle(const HostLinkRequest& request, bool& replied);
    bool RunResponder(const HostLinkRequest& request, bool& known);
    void Send();

    SystemState& state_;
    Timer& timer1_;
    Timer& timer2_;
    Timer& timer3_;
    DispatcherSinks sinks_;
    std::string replyText_;
    std::string work_;
};
