#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "faults/FaultSettings.h"
#include "hostlink/ReplyFilter.h"
#include "hostlink/Timer.h"

namespace faults {

// Marks of what a fault did to one reply; several can meet in one reply.
enum FaultMark : unsigned {
    FaultDelayed = 1u << 0,
    FaultNoReply = 1u << 1,
    FaultBadFcs = 1u << 2,
    FaultForcedBusy = 1u << 3,
    FaultUnitSilenced = 1u << 4,
};

// What became of one reply on its way to the wire.
struct WireReport {
    enum Kind { Written, Withheld, Held };
    Kind kind = Written;
    std::string_view text;  // the text written, or the one a fault withheld or holds back
    bool late = false;      // written from the delay timer, after its dispatch had ended
    bool busy = false;      // a busy reply, the device's own or a forced one
    unsigned faults = 0;    // FaultMark bits
    int delayMs = 0;        // the delay given to a held or late reply
};

// The reply filter behind the monitor's fault panel. It changes only what goes on the wire:
// the dispatcher has finished with the model and the timers before a reply gets here. Replies
// held back for a delay wait in order and leave on a timer that is switched off at each tick
// (a single shot), so the main thread never waits for them.
class FaultInjector : public hostlink::ReplyFilter {
public:
    using Write = std::function<void(std::string_view)>;
    using Clock = std::function<std::int64_t()>;  // milliseconds, for the delays

    FaultInjector(hostlink::Timer& delayTimer, Clock nowMs, Write write);
    ~FaultInjector() override;
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    // Told about every reply the filter handles; unset costs nothing.
    void SetReport(std::function<void(const WireReport&)> report) { report_ = std::move(report); }
    // New settings start the counts of "every Nth" afresh.
    void SetSettings(const FaultSettings& settings);
    const FaultSettings& Settings() const { return settings_; }
    void SetSeed(unsigned seed) { random_.seed(seed); }
    // Replies held back for a delay and not yet written.
    std::size_t Held() const { return held_.size(); }

    void FilterReply(const hostlink::DispatchEvent& event) override;

private:
    struct HeldReply {
        std::int64_t due = 0;
        std::string text;
        bool busy = false;
        unsigned faults = 0;
        int delayMs = 0;
    };

    static bool Strikes(FaultRate& rate, int& count);
    int NextDelay();
    void Hold(bool busy, unsigned faults, int delayMs);
    void WriteDue();
    void Report(WireReport::Kind kind, std::string_view text, bool late, bool busy, unsigned faults,
                int delayMs);

    hostlink::Timer& timer_;
    Clock nowMs_;
    Write write_;
    std::function<void(const WireReport&)> report_;
    FaultSettings settings_;
    int noReplyCount_ = 0;
    int badFcsCount_ = 0;
    std::minstd_rand random_{std::random_device{}()};
    std::string text_;
    std::deque<HeldReply> held_;
};

}  // namespace faults
