/*
 * Turns each received text into a reply or into silence, and drives the three measurement timers.
 * DispatchRequest parses the text and answers with the busy status while timer1 runs; otherwise
 * Handle checks the length and unit, and RunResponder builds the reply in work_. Send moves the
 * finished reply into replyText_ and writes it, unless a reply filter takes over. Timer1 marks a
 * running measurement or write, timer2 repeats the automatic cycle, and timer3 brings the cycle
 * back after the host falls silent.
 */
#include "hostlink/Dispatcher.h"

#include "hostlink/Commands.h"
#include "hostlink/Responders.h"

using namespace model;

namespace hostlink {

namespace {

// Handle drops any unit above this one except BroadcastUnit. The broadcast unit passes Handle but
// is refused by every command marked needsTank.
constexpr std::uint8_t LastTankUnit = 0x0F;
constexpr std::uint8_t BroadcastUnit = 0xF0;

}  // namespace

Dispatcher::Dispatcher(SystemState& state, Timer& timer1, Timer& timer2, Timer& timer3,
                       DispatcherSinks sinks)
    : state_(state), timer1_(timer1), timer2_(timer2), timer3_(timer3), sinks_(std::move(sinks)) {
    // Both buffers are reserved because Send swaps them, so whichever one builds the next reply
    // already holds the capacity.
    replyText_.reserve(MaxFrameText);
    work_.reserve(MaxFrameText);
    timer3_.SetInterval(HostSilenceMs);
    timer1_.SetOnTick([this] { Timer1Timer(); });
    timer2_.SetOnTick([this] { Timer2Timer(); });
    timer3_.SetOnTick([this] { Timer3Timer(); });
}

std::optional<std::string_view> Dispatcher::DispatchRequest(std::string_view text) {
    // The hand-over time is read only when both an observer and a clock are set. Otherwise it is
    // -1, which tells WriteReply that no timed dispatch is running.
    handedOverAt_ = sinks_.Observer && nowUs_ ? nowUs_() : -1;
    writtenAt_ = -1;
    // Every text, garbage included, shows that a host is there.
    timer2_.SetEnabled(false);
    timer3_.SetEnabled(false);
    timer3_.SetEnabled(true);

    const ParseResult parse = ParseRequestDetailed(text);
    DispatchOutcome outcome;
    bool replied = false;
    if (parse.status == ParseStatus::NotARequest) {
        outcome = DispatchOutcome::NotARequest;
    } else if (parse.status == ParseStatus::BadFcs) {
        outcome = DispatchOutcome::BadFcs;
    } else if (timer1_.Enabled()) {
        BuildBusyReply(work_, parse.request.unit);
        Send();
        replied = true;
        outcome = DispatchOutcome::Busy;
    } else {
        outcome = Handle(parse.request, replied);
    }

    const std::string* reply = replied ? &replyText_ : nullptr;
    // The filter sees no timing. Any WriteReply it makes here still falls inside the timed
    // hand-over.
    if (filter_) filter_->FilterReply({text, reply, outcome, &parse});
    // For example, a text handed over at 1000 us and written at 1250 us gives 250.
    const std::int64_t us = writtenAt_ >= 0 ? writtenAt_ - handedOverAt_ : -1;
    handedOverAt_ = -1;  // a reply written later is not part of this hand-over
    if (sinks_.Observer) sinks_.Observer({text, reply, outcome, &parse, us});
    if (!replied) return std::nullopt;
    return std::string_view(replyText_);
}

DispatchOutcome Dispatcher::Handle(const HostLinkRequest& request, bool& replied) {
    // Both checks come before anything runs, so such a request stays silent and starts no timer.
    if (request.length > MaxRequestDataBytes) return DispatchOutcome::Rejected;
    const std::uint8_t unit = request.unit;
    if (unit > LastTankUnit && unit != BroadcastUnit) return DispatchOutcome::UnitFiltered;

    const auto code = static_cast<HostCommand>(request.command);
    DispatchOutcome outcome = DispatchOutcome::Answered;
    bool known = true;
    work_.clear();
    try {
        replied = RunResponder(request, known);
    } catch (...) {
        // A request that cannot be handled is answered with silence; the program carries on.
        replied = false;
    }
    if (!known) return DispatchOutcome::UnknownCommand;
    if (replied) {
        Send();
    } else if (code != HostCommand::Measure) {
        outcome = DispatchOutcome::Rejected;
    }

    // Every Write that got this far, whether accepted or not, switches timer1 on with its current
    // interval.
    if (code == HostCommand::Write) timer1_.SetEnabled(true);
    if (code == HostCommand::Measure) StartMeasurement();
    return outcome;
}

// Returns whether work_ holds a finished reply. known goes false only when the code is missing
// from the command table.
bool Dispatcher::RunResponder(const HostLinkRequest& request, bool& known) {
    const CommandInfo* command = FindCommand(request.command);
    if (!command) {
        known = false;
        return false;
    }
    std::uint8_t param = 0;
    std::string_view valueDigits;
    if (command->parameter != ParameterKind::None) {
        const auto p = ReadHexPair(request.data, 0);
        // The parameter is the first hex pair of the data, and the rest goes on as value digits. A
        // missing pair, or one the command refuses, ends in silence.
        if (!p || !AcceptsParameter(*command, *p)) return false;
        param = *p;
        valueDigits = request.data.substr(2);
    }
    // Only the status and measurement commands make sense for the broadcast unit: there is no
    // tank behind it, so nothing reads or writes a record for it.
    if (command->needsTank && request.unit > LastTankUnit) return false;
    const ResponderInput in{state_, request.unit, param, valueDigits};

    switch (command->code) {
        case HostCommand::Version:
            return RespondVersion(work_, in);
        case HostCommand::Copyright:
            return RespondCopyright(work_, in);
        case HostCommand::Parameter:
            return RespondParameter(work_, in);
        case HostCommand::ProductLevel:
            return RespondProductLevel(work_, in);
        case HostCommand::WaterLevel:
            return RespondWaterLevel(work_, in);
        case HostCommand::AverageTemperature:
            return RespondAverageTemperature(work_, in);
        case HostCommand::Thermometer:
            return RespondThermometer(work_, in);
        case HostCommand::AverageDensity:
            return RespondAverageDensity(work_, in);
        case HostCommand::ReducedDensity:
            return RespondReducedDensity(work_, in);
        case HostCommand::Densitometer:
            return RespondDensitometer(work_, in);
        case HostCommand::SensorConfiguration:
            return RespondSensorConfiguration(work_, in);
        case HostCommand::Layer:
            return RespondLayer(work_, in);
        case HostCommand::DensitometerTemperature:
            return RespondDensitometerTemperature(work_, in);
        case HostCommand::Volume:
            return RespondVolume(work_, in);
        case HostCommand::Mass:
            return RespondMass(work_, in);
        case HostCommand::Write:
            return RespondWrite(work_, in);
        case HostCommand::Status:
            BuildStatusReply(work_, request.unit);
            return true;
        case HostCommand::Measure:
            return false;
    }
    return false;
}

void Dispatcher::Send() {
    replyText_.swap(work_);
    work_.clear();
    // With a filter set, writing waits for the filter at the end of DispatchRequest.
    if (!filter_) WriteReply(replyText_);
}

void Dispatcher::WriteReply(std::string_view text) {
    // Only the first write of a timed dispatch is timed. nowUs_ is called only then, which needs
    // the clock to be set.
    if (handedOverAt_ >= 0 && writtenAt_ < 0) writtenAt_ = nowUs_();
    if (sinks_.ComWrite) sinks_.ComWrite(text);
}

void Dispatcher::StartMeasurement() {
    timer1_.SetInterval(state_.MeasurementSettings.ConvertTime);
    timer1_.SetEnabled(true);
    if (sinks_.ShowMeasurementRunning) sinks_.ShowMeasurementRunning(true);
}

void Dispatcher::ResumeAutoCycle() {
    if (timer2_.Enabled()) return;
    timer2_.SetInterval(state_.MeasurementSettings.AutoCycle);
    timer2_.SetEnabled(true);
}

void Dispatcher::Timer1Timer() {
    // Switched off before FinishMeasurement, so busy replies have already stopped when the
    // measurement ends.
    timer1_.SetEnabled(false);
    if (sinks_.FinishMeasurement) sinks_.FinishMeasurement();
}

void Dispatcher::Timer2Timer() {
    // timer2 is not switched off here, so it keeps starting measurements until a received text
    // stops it.
    StartMeasurement();
}

void Dispatcher::Timer3Timer() {
    // The silence timer switches itself off after one tick, and the next received text arms it
    // again.
    timer3_.SetEnabled(false);
    ResumeAutoCycle();
}

}  // namespace hostlink
