/*
 * Keeps time series for each tank for the trend plot: the operator's values as a line, the
 * measured snapshots, and the host's reads as marks. DropBefore trims all three to a sliding
 * window of windowMs. The Add methods append data, and ReadOf turns a request text into the
 * HostRead that AddHostRead takes. Line, Points and Marks each pull out one quantity for one tank
 * as TrendPoints. A mark stores the measured values that were current when the read arrived.
 */
#include "ui/TrendModel.h"

#include <algorithm>

#include "hostlink/Codec.h"

using namespace model;
using namespace hostlink;

namespace ui {

namespace {

constexpr unsigned Bit(TrendQuantity quantity) {
    // Each quantity gets its own bit, so a read that covers several quantities is a mask.
    return 1u << static_cast<int>(quantity);
}

// The last unit that is a tank.
constexpr std::uint8_t LastTankUnit = TankCount - 1;

// Erases the elements before the newest one at or before start, which stays.
template <class Samples>
void DropKeepingOneBefore(Samples& samples, std::int64_t start) {
    // Example with times 1, 5, 9 and start 6: after points at 9, the sample at 5 stays and the one
    // at 1 is erased. If all samples are at or before start, only the last one stays.
    const auto after = std::find_if(samples.begin(), samples.end(),
                                    [start](const auto& s) { return s.timeMs > start; });
    if (after == samples.begin()) return;
    samples.erase(samples.begin(), std::prev(after));
}

}  // namespace

TrendModel::TrendModel(std::int64_t windowMs) : windowMs_(windowMs) {}

void TrendModel::AddValues(int tank, std::int64_t timeMs, const TrendValues& values) {
    if (!IsTank(tank)) return;
    std::vector<Snapshot>& line = tanks_[tank].line;
    const std::size_t n = line.size();
    // A value that holds steady is kept as two points: where it began and the latest time. For
    // example, A@1, A@2 and then A@3 give A@1 and A@3.
    if (n >= 2 && line[n - 1].values == values && line[n - 2].values == values) {
        line[n - 1].timeMs = timeMs;
        return;
    }
    line.push_back({timeMs, values, true});
}

void TrendModel::AddMeasured(int tank, std::int64_t timeMs, const TrendValues& values, bool shown) {
    if (!IsTank(tank)) return;
    tanks_[tank].measured.push_back({timeMs, values, shown});
}

void TrendModel::AddHostRead(std::int64_t timeMs, const HostRead& read) {
    if (!IsTank(read.tank) || read.quantities == 0) return;
    TankTrend& trend = tanks_[read.tank];
    // upper_bound needs the measured snapshots in time order, which holds when AddMeasured is
    // called with rising times.
    const auto after =
        std::upper_bound(trend.measured.begin(), trend.measured.end(), timeMs,
                         [](std::int64_t t, const Snapshot& s) { return t < s.timeMs; });
    // With no measurement at or before the read, there are no values to attach, so no mark is
    // added.
    if (after == trend.measured.begin()) return;
    // Reads come in time order but for a stray late one; the marks stay in time order.
    const auto at = std::upper_bound(trend.marks.begin(), trend.marks.end(), timeMs,
                                     [](std::int64_t t, const Mark& m) { return t < m.timeMs; });
    // The newest snapshot at or before the read supplies the mark's values.
    trend.marks.insert(at, {timeMs, read.quantities, std::prev(after)->values});
}

void TrendModel::DropBefore(std::int64_t nowMs) {
    start_ = nowMs - windowMs_;
    for (TankTrend& trend : tanks_) {
        DropKeepingOneBefore(trend.line, start_);
        DropKeepingOneBefore(trend.measured, start_);
        // Marks get no survivor before the window's start; anything earlier is erased.
        std::erase_if(trend.marks, [this](const Mark& m) { return m.timeMs < start_; });
    }
}

// The window start and its length are left as they are.
void TrendModel::Clear() {
    for (TankTrend& trend : tanks_)
        trend = TankTrend{};
}

std::vector<TrendPoint> TrendModel::Line(int tank, TrendQuantity quantity) const {
    std::vector<TrendPoint> out;
    if (!IsTank(tank)) return out;
    const int q = static_cast<int>(quantity);
    const std::vector<Snapshot>& line = tanks_[tank].line;
    out.reserve(line.size());
    for (const Snapshot& s : line)
        out.push_back({s.timeMs, s.values[q]});
    // A first sample before the window: the line begins at the window's edge, at the value it
    // had there.
    if (out.size() >= 2 && out[0].timeMs < start_ && out[1].timeMs > start_) {
        const TrendPoint a = out[0];
        const TrendPoint b = out[1];
        // Example: a at time 0 with value 10, b at time 10 with value 20, and start_ 4 give f =
        // 0.4, so the line starts at time 4 with value 14.
        const double f = static_cast<double>(start_ - a.timeMs) / (b.timeMs - a.timeMs);
        out[0] = {start_, a.value + f * (b.value - a.value)};
    } else if (!out.empty() && out[0].timeMs < start_) {
        // With no later sample past the start, the first sample is moved to the start but keeps
        // its value.
        out[0].timeMs = start_;
    }
    return out;
}

std::vector<TrendPoint> TrendModel::Points(int tank, TrendQuantity quantity) const {
    std::vector<TrendPoint> out;
    if (!IsTank(tank)) return out;
    const int q = static_cast<int>(quantity);
    for (const Snapshot& s : tanks_[tank].measured)
        if (s.shown && s.timeMs >= start_) out.push_back({s.timeMs, s.values[q]});
    return out;
}

std::vector<TrendPoint> TrendModel::Marks(int tank, TrendQuantity quantity) const {
    std::vector<TrendPoint> out;
    if (!IsTank(tank)) return out;
    const int q = static_cast<int>(quantity);
    for (const Mark& m : tanks_[tank].marks)
        if (m.quantities & Bit(quantity)) out.push_back({m.timeMs, m.values[q]});
    return out;
}

std::size_t TrendModel::SampleCount(int tank) const {
    if (!IsTank(tank)) return 0;
    const TankTrend& t = tanks_[tank];
    return t.line.size() + t.measured.size() + t.marks.size();
}

// Command bytes not listed here cover no quantity, and ReadOf ignores them.
unsigned TrendModel::QuantitiesOf(std::uint8_t command) {
    switch (command) {
        case 0x04:
        case 0x10:
        case 0x11:
            return Bit(TrendQuantity::Level);
        case 0x05:
            return Bit(TrendQuantity::Water);
        case 0x06:
        case 0x07:
        case 0x0F:
            return Bit(TrendQuantity::Temperature);
        case 0x08:
        case 0x09:
        case 0x0A:
            return Bit(TrendQuantity::Density);
        default:
            return 0;
    }
}

std::optional<HostRead> TrendModel::ReadOf(std::string_view request) {
    const ParseResult parsed = ParseRequestDetailed(request);
    // A request that fails to parse, or that addresses a unit past the last tank, gives no read.
    if (parsed.status != ParseStatus::Ok || parsed.request.unit > LastTankUnit) return std::nullopt;
    const unsigned quantities = QuantitiesOf(parsed.request.command);
    if (quantities == 0) return std::nullopt;
    return HostRead{parsed.request.unit, quantities};
}

}  // namespace ui
