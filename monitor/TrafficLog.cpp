/*
 * Keeps the monitor's rows in a vector used as a ring, indexed by sequence number modulo capacity.
 */
#include "monitor/TrafficLog.h"

#include <algorithm>

using namespace model;
using namespace hostlink;

namespace monitor {

TrafficLog::TrafficLog(std::size_t capacity) : capacity_(std::max<std::size_t>(1, capacity)) {}

TrafficRow& TrafficLog::Append() {
    const std::size_t slot = next_ % capacity_;
    if (slot == rows_.size()) rows_.emplace_back();
    ++next_;
    size_ = std::min(size_ + 1, capacity_);
    return rows_[slot];
}

void TrafficLog::Clear() {
    // Sequence numbers go on, so FirstSeq becomes NextSeq and Find returns nullptr for every older
    // row.
    size_ = 0;
}

const TrafficRow* TrafficLog::Find(std::uint64_t seq) const {
    if (seq < FirstSeq() || seq >= next_) return nullptr;
    return &rows_[seq % capacity_];
}

}  // namespace monitor
