#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "RequestTable.h"

// One step of the soak's traffic: writes that the host end sends, and how it waits for them.
struct TrafficUnit {
    enum class Kind { Request, BadFcs, Split, Oversize, Noise, ZeroByteNoise, Burst, WriteBurst };

    Kind kind = Kind::Request;
    std::vector<std::string> writes;  // only the first `count` are this unit's
    std::size_t count = 0;
    // Each write is taken in by the link before the next one goes: the line pauses for longer
    // than the link's silence, so a frame arrives split.
    bool oneReadEach = false;
    int frames = 0;  // frames of the mix in this unit
};

// A reproducible stream of traffic units: valid requests of every command, frames with a wrong
// FCS, frames that arrive in pieces (joined, or split by a pause), frames that declare too much
// data or exceed a read, binary noise (with and without zero bytes), several frames in one write,
// and quick runs of writes. Bytes never form a request that is not in the table: noise holds no
// "@".
class TrafficMix {
public:
    TrafficMix(const RequestTable& table, std::uint32_t seed);

    // Fills unit, reusing its strings, so that a long soak does not churn memory.
    void Next(TrafficUnit& unit);
    // A number from 0 to below - 1.
    std::uint32_t Roll(std::uint32_t below) {
        return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(random_);
    }

private:
    // How rarely the line pauses for longer than the link's silence.
    static constexpr std::uint32_t PauseOneIn = 50;

    void Fill(TrafficUnit& unit);
    std::string& Add(TrafficUnit& unit);
    void AnyRequest(std::string& out);
    void BadFcs(std::string& out);
    void Noise(std::string& out, std::size_t most);
    void LongText(std::string& out);

    const RequestTable& table_;
    std::mt19937 random_;
};
