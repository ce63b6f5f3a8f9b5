#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace faults {

// A fault that strikes the next reply once, every Nth reply, or both.
struct FaultRate {
    bool next = false;  // the next reply only; the injector clears it once it has struck
    int every = 0;      // every Nth reply; 0 is off
    bool On() const { return next || every > 0; }
};

// How the simulated device misbehaves on the wire. Everything is off by default, and nothing of
// it is ever saved: each run starts with a well-behaved device.
struct FaultSettings {
    int delayMs = 0;           // 0 is no delay
    bool randomDelay = false;  // uniformly 0..delayMs instead of exactly delayMs
    FaultRate noReply;
    FaultRate badFcs;
    bool forcedBusy = false;    // every valid request gets the busy reply
    std::bitset<256> silenced;  // units whose replies never go out

    bool AnyOn() const {
        return delayMs > 0 || noReply.On() || badFcs.On() || forcedBusy || silenced.any();
    }
};

// Reads a list of unit numbers in hex, as they stand in a frame: "00", "0F", "0x10", ranges
// "00-03", separated by commas or blanks. Nothing when a word is not such a number or range.
std::optional<std::bitset<256>> ParseUnitSet(std::string_view text);

// The units as ParseUnitSet reads them back: "00-03 0A"; "" for none.
std::string FormatUnitSet(const std::bitset<256>& units);

}  // namespace faults
