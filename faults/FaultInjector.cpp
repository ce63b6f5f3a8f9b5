/*
 * Sits between the dispatcher and the wire and may replace, withhold, spoil or delay each reply to
 * a valid request. FilterReply copies the reply, or builds a forced busy one, into a reused
 * buffer. It then applies, in order: unit silencing, no-reply, a spoilt check sum and a delay.
 * Delayed replies, and any reply behind one, queue in arrival order. The timer runs as a single
 * shot and calls WriteDue, which writes what is due and rearms for the next.
 */
#include "faults/FaultInjector.h"

#include <algorithm>

#include "hostlink/Codec.h"
#include "hostlink/Dispatcher.h"
#include "hostlink/Encodings.h"
#include "hostlink/Responders.h"

using namespace model;
using namespace hostlink;

namespace faults {

namespace {

// Replies held back at once; past this the oldest waiting ones would be worthless to any host.
constexpr std::size_t MaxHeld = 256;

// Replaces the two FCS digits in front of the "*" with a check sum that cannot match.
void SpoilFcs(std::string& frame) {
    const std::size_t star = frame.rfind('*');
    // A frame with no '*', or fewer than two characters before it, or a non-hex pair there, is
    // left unchanged.
    if (star == std::string::npos || star < 2) return;
    const auto fcs = ReadHexPair(frame, star - 2);
    if (!fcs) return;
    std::string digits;
    // XOR with 0xFF flips every bit, so the new pair always differs: 3A becomes C5.
    HexByte(digits, *fcs ^ 0xFFu);
    frame.replace(star - 2, 2, digits);
}

}  // namespace

FaultInjector::FaultInjector(Timer& delayTimer, Clock nowMs, Write write)
    : timer_(delayTimer), nowMs_(std::move(nowMs)), write_(std::move(write)) {
    text_.reserve(MaxFrameText);
    timer_.SetEnabled(false);
    timer_.SetOnTick([this] { WriteDue(); });
}

FaultInjector::~FaultInjector() {
    timer_.SetEnabled(false);
    // The callback captures this, so it is cleared before the object goes.
    timer_.SetOnTick({});
}

void FaultInjector::SetSettings(const FaultSettings& settings) {
    settings_ = settings;
    settings_.delayMs = std::max(0, settings_.delayMs);
    noReplyCount_ = 0;
    badFcsCount_ = 0;
}

bool FaultInjector::Strikes(FaultRate& rate, int& count) {
    bool strikes = false;
    // A pending one-shot and the every-N count are both consulted. The count advances on each
    // call, so with every=3 the 3rd and 6th calls strike, and a one-shot strike leaves the count
    // alone.
    if (rate.next) {
        rate.next = false;
        strikes = true;
    }
    if (rate.every > 0 && ++count >= rate.every) {
        count = 0;
        strikes = true;
    }
    return strikes;
}

int FaultInjector::NextDelay() {
    if (!settings_.randomDelay || settings_.delayMs <= 0) return settings_.delayMs;
    return std::uniform_int_distribution<int>(0, settings_.delayMs)(random_);
}

void FaultInjector::FilterReply(const DispatchEvent& event) {
    const bool valid = event.parse && event.parse->status == ParseStatus::Ok;
    // Without a reply there is nothing to filter unless busy is forced, which builds one.
    if (!valid || (!event.reply && !settings_.forcedBusy)) return;

    const std::uint8_t unit = event.parse->request.unit;
    unsigned faults = 0;
    bool busy = event.outcome == DispatchOutcome::Busy;
    if (settings_.forcedBusy && !busy) {
        BuildBusyReply(text_, unit);
        busy = true;
        faults |= FaultForcedBusy;
    } else {
        text_ = *event.reply;
    }

    // Silencing returns before either count is consulted, so silenced replies advance neither
    // "every Nth" counter.
    if (settings_.silenced.test(unit)) {
        Report(WireReport::Withheld, text_, false, busy, faults | FaultUnitSilenced, 0);
        return;
    }
    if (Strikes(settings_.noReply, noReplyCount_)) {
        Report(WireReport::Withheld, text_, false, busy, faults | FaultNoReply, 0);
        return;
    }
    if (Strikes(settings_.badFcs, badFcsCount_)) {
        SpoilFcs(text_);
        faults |= FaultBadFcs;
    }
    const int delayMs = NextDelay();
    // A reply never overtakes one held before it.
    if (delayMs > 0 || !held_.empty()) {
        // FaultDelayed marks only a reply with its own delay, not one held at delay 0 to keep
        // order.
        Hold(busy, delayMs > 0 ? faults | FaultDelayed : faults, delayMs);
        return;
    }
    write_(text_);
    Report(WireReport::Written, text_, false, busy, faults, 0);
}

void FaultInjector::Hold(bool busy, unsigned faults, int delayMs) {
    // With MaxHeld replies waiting, the oldest is dropped and reported withheld with FaultNoReply
    // added.
    if (held_.size() >= MaxHeld) {
        HeldReply& oldest = held_.front();
        Report(WireReport::Withheld, oldest.text, true, oldest.busy, oldest.faults | FaultNoReply,
               oldest.delayMs);
        held_.pop_front();
    }
    held_.push_back({nowMs_() + delayMs, text_, busy, faults, delayMs});
    Report(WireReport::Held, text_, false, busy, faults, delayMs);
    // Only the first reply queued arms the timer; WriteDue rearms it for the rest.
    if (held_.size() == 1) {
        timer_.SetEnabled(false);
        timer_.SetInterval(delayMs);
        timer_.SetEnabled(true);
    }
}

void FaultInjector::WriteDue() {
    timer_.SetEnabled(false);
    const std::int64_t now = nowMs_();
    // Stops at the first front not yet due, so a later reply with an earlier random due time still
    // waits behind it.
    while (!held_.empty() && held_.front().due <= now) {
        HeldReply reply = std::move(held_.front());
        held_.pop_front();
        write_(reply.text);
        Report(WireReport::Written, reply.text, true, reply.busy, reply.faults, reply.delayMs);
    }
    if (held_.empty()) return;
    // A front due at 1500 with now at 1200 gives an interval of 300.
    timer_.SetInterval(static_cast<int>(held_.front().due - now));
    timer_.SetEnabled(true);
}

void FaultInjector::Report(WireReport::Kind kind, std::string_view text, bool late, bool busy,
                           unsigned faults, int delayMs) {
    if (report_) report_({kind, text, late, busy, faults, delayMs});
}

}  // namespace faults
