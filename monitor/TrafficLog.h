#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostlink/Dispatcher.h"

namespace monitor {

enum class TrafficDirection : std::uint8_t { Received, Sent };

// One text on the wire as the monitor lists it. Only the raw facts are kept; the texts a person
// reads are made from them when a row is shown, never on the reply path.
struct TrafficRow {
    std::int64_t timeMs = 0;  // wall clock, milliseconds since the epoch
    TrafficDirection direction = TrafficDirection::Received;
    std::string text;
    // Received rows: what the dispatcher made of the text, with both check sums for a bad FCS.
    hostlink::DispatchOutcome outcome = hostlink::DispatchOutcome::NotARequest;
    std::uint8_t expectedFcs = 0;
    std::uint8_t receivedFcs = 0;
    // Sent rows: false when a fault kept the reply off the wire.
    bool written = true;
    unsigned faults = 0;  // FaultMark bits
    int delayMs = 0;
};

// The monitor's rows in a ring: when it is full, each new row pushes out the oldest. Every row
// ever appended has a sequence number, so a view can tell which of its rows are gone.
class TrafficLog {
public:
    static constexpr std::size_t DefaultCapacity = 10000;

    explicit TrafficLog(std::size_t capacity = DefaultCapacity);

    // The slot of a new row, to be filled in; its strings keep the storage of the row it replaces.
    TrafficRow& Append();
    void Clear();

    std::size_t Capacity() const { return capacity_; }
    std::size_t Size() const { return size_; }
    // Sequence number of the oldest row kept, and of the next row to come.
    std::uint64_t FirstSeq() const { return next_ - size_; }
    std::uint64_t NextSeq() const { return next_; }
    // The row with that sequence number, or nullptr when it has been pushed out or cleared.
    const TrafficRow* Find(std::uint64_t seq) const;
    // The i-th row kept, 0 being the oldest.
    const TrafficRow& At(std::size_t i) const { return rows_[(next_ - size_ + i) % capacity_]; }

private:
    std::size_t capacity_;
    std::vector<TrafficRow> rows_;
    std::size_t size_ = 0;
    std::uint64_t next_ = 0;
};

}  // namespace monitor
