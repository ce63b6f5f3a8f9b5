#include "model/CalTableIndex.h"

#include <algorithm>
#include <cmath>

#include "model/DecimalText.h"
#include "model/TextLines.h"

namespace model {

namespace {

constexpr double LitresPerCubicMetre = 1000.0;

// Row n of a line whose name is the number n written as a lookup of row n names it: decimal
// digits without a sign, blanks or a leading zero.
std::optional<std::int64_t> RowNumber(std::string_view name) {
    // Wider than any centimetre below a 32-bit top height.
    constexpr std::size_t MaxDigits = 12;
    if (name.empty() || name.size() > MaxDigits) return std::nullopt;
    if (name.size() > 1 && name.front() == '0') return std::nullopt;
    std::int64_t n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        n = 10 * n + (c - '0');
    }
    return n;
}

bool IsHeightName(std::string_view name) {
    return name == "H" || name == "h";
}

}  // namespace

CalRow ParseCalRow(std::string_view value, std::string_view decimalSeparator) {
    const RowNumbers numbers = SplitRowValue(value);
    CalRow row;
    if (const auto v = ParseLocaleDecimal(numbers.first, decimalSeparator)) {
        row.v = *v * LitresPerCubicMetre;
        if (const auto dv = ParseLocaleDecimal(numbers.second, decimalSeparator))
            row.dv = *dv * LitresPerCubicMetre;
    }
    return row;
}

CalTableIndex::CalTableIndex(const std::vector<std::string>& lines,
                             std::string_view decimalSeparator) {
    bool heightSeen = false;
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string_view name = std::string_view(line).substr(0, eq);
        const std::string_view value = std::string_view(line).substr(eq + 1);
        if (IsHeightName(name)) {
            // Only the first H entry counts, whether or not it is an integer.
            if (!heightSeen) {
                heightSeen = true;
                if (const auto h = ParseInteger(StripBlanks(value))) height_ = *h;
            }
        } else if (const auto n = RowNumber(name)) {
            rows_.push_back({*n, ParseCalRow(value, decimalSeparator), 0.0});
        }
    }
    const auto byRow = [](const Row& a, const Row& b) { return a.n < b.n; };
    // Tables are written in order; only an unordered one pays for the sort.
    if (!std::is_sorted(rows_.begin(), rows_.end(), byRow))
        std::stable_sort(rows_.begin(), rows_.end(), byRow);
    rows_.erase(std::unique(rows_.begin(), rows_.end(),
                            [](const Row& a, const Row& b) { return a.n == b.n; }),
                rows_.end());
    double most = -INFINITY;
    for (Row& row : rows_) {
        const CalRow& r = row.values;
        most = std::max(most, r.dv > 0.0 ? r.v + 10.0 * r.dv : r.v);
        row.reach = most;
    }
}

const CalTableIndex::Row* CalTableIndex::Find(std::int64_t n) const {
    if (n < 0) return nullptr;
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), n,
                                     [](const Row& row, std::int64_t key) { return row.n < key; });
    return at != rows_.end() && at->n == n ? &*at : nullptr;
}

std::int64_t CalTableIndex::TopHeight(std::uint32_t hsens) const {
    // Hsens is in 0.1 mm; whole millimetres, truncated.
    return height_ ? *height_ : hsens / 10;
}

double CalTableIndex::TopVolume(std::int64_t top) const {
    const std::int64_t n = top >= 0 ? top / 10 : -1;
    if (const Row* row = Find(n))
        return row->values.v + static_cast<double>(top - 10 * n) * row->values.dv;
    // A top height on a centimetre mark is where the row below ends.
    if (top % 10 == 0) {
        if (const Row* below = Find(n - 1)) return below->values.v + 10.0 * below->values.dv;
    }
    return 0.0;
}

double CalTableIndex::Volume(double levelMm, std::int64_t top) const {
    if (!(levelMm < static_cast<double>(top))) return TopVolume(top);
    if (levelMm < 0.0) return 0.0;
    const auto n = static_cast<std::int64_t>(std::trunc(levelMm * 0.1));
    const Row* row = Find(n);
    if (!row) return 0.0;
    return row->values.v + (levelMm - 10.0 * static_cast<double>(n)) * row->values.dv;
}

double CalTableIndex::Level(double litres, std::int64_t top) const {
    if (top <= 0 || !(litres > 0.0)) return 0.0;
    const auto topMm = static_cast<double>(top);
    // Only the rows whose centimetre starts below the top; levels without a row hold nothing.
    const auto end =
        std::lower_bound(rows_.begin(), rows_.end(), top,
                         [](const Row& row, std::int64_t key) { return 10 * row.n < key; });
    // The lowest row that reaches the volume, counting its whole centimetre; only the last one
    // below the top may be cut short by it.
    const auto at = std::lower_bound(rows_.begin(), end, litres,
                                     [](const Row& row, double key) { return row.reach < key; });
    if (at == end) return topMm;
    const CalRow& r = at->values;
    const double start = 10.0 * static_cast<double>(at->n);
    const double stop = std::min(start + 10.0, topMm);
    if (r.v >= litres) return start;
    if (r.dv > 0.0 && litres <= r.v + (stop - start) * r.dv)
        return std::min(start + (litres - r.v) / r.dv, stop);
    return topMm;
}

}  // namespace model
