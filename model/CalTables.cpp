#include "model/CalTables.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "model/DecimalText.h"
#include "model/TextLines.h"

namespace {

constexpr double LitresPerCubicMetre = 1000.0;

bool IsTank(int tank) {
    return tank >= 0 && tank < TankCount;
}

// V (litres at the row's centimetre mark) and dV (litres per mm within it) of row n, if the
// table has that row. A first number that does not convert makes both 0; a second one that
// does not convert makes only dV 0.
struct Row {
    double v = 0.0;
    double dv = 0.0;
};

Row ParseRow(std::string_view value, std::string_view decimalSeparator) {
    const RowNumbers numbers = SplitRowValue(value);
    Row row;
    if (const auto v = ParseLocaleDecimal(numbers.first, decimalSeparator)) {
        row.v = *v * LitresPerCubicMetre;
        if (const auto dv = ParseLocaleDecimal(numbers.second, decimalSeparator))
            row.dv = *dv * LitresPerCubicMetre;
    }
    return row;
}

std::optional<Row> FindRow(const std::vector<std::string>& lines, std::int64_t n,
                           std::string_view decimalSeparator) {
    if (n < 0) return std::nullopt;
    const auto value = FindEntry(lines, std::to_string(n));
    if (!value) return std::nullopt;
    return ParseRow(*value, decimalSeparator);
}

// Row n of a line whose name is the number n written as FindRow looks it up: decimal digits
// without a sign, blanks or a leading zero.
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

// The values of the rows whose centimetre starts below top, in the order of their centimetres;
// of two lines for one centimetre the first counts, as in FindRow.
std::vector<std::pair<std::int64_t, std::string_view>> RowsBelow(
    const std::vector<std::string>& lines, std::int64_t top) {
    std::vector<std::pair<std::int64_t, std::string_view>> rows;
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const auto n = RowNumber(std::string_view(line).substr(0, eq));
        if (n && 10 * *n < top) rows.emplace_back(*n, std::string_view(line).substr(eq + 1));
    }
    const auto byRow = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Tables are written in order; only an unordered one pays for the sort.
    if (!std::is_sorted(rows.begin(), rows.end(), byRow))
        std::stable_sort(rows.begin(), rows.end(), byRow);
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               rows.end());
    return rows;
}

}  // namespace

std::string LoadCalTables(SystemState& state) {
    std::optional<int> firstFailure;
    for (int i = 0; i < TankCount; ++i) {
        STankParams& measured = state.Measured[i];
        measured.CalTable.clear();
        std::vector<std::string> lines;
        if (ReadTextLines(state.Tanks[i].Table, lines)) {
            measured.CalTable = std::move(lines);
            // The derived values belonged to the old table; the next measurement sets them.
            measured.Vmax = 0.0f;
            measured.Voil = 0.0f;
            measured.Moil = 0.0f;
        } else if (!firstFailure) {
            // A later table that loads must not hide this one.
            firstFailure = i;
        }
    }
    if (!firstFailure) return {};
    return std::string(TableLoadFailureText) + std::to_string(*firstFailure);
}

std::int64_t TopHeight(const SystemState& state, int tank) {
    if (!IsTank(tank)) return 0;
    const STankParams& m = state.Measured[tank];
    if (const auto h = FindEntry(m.CalTable, "H")) {
        if (const auto top = ParseInteger(StripBlanks(*h))) return *top;
    }
    // Hsens is in 0.1 mm; whole millimetres, truncated.
    return m.Hsens / 10;
}

double TopHeightVolume(const SystemState& state, int tank, std::string_view decimalSeparator) {
    if (!IsTank(tank)) return 0.0;
    const std::vector<std::string>& lines = state.Measured[tank].CalTable;
    const std::int64_t top = TopHeight(state, tank);
    const std::int64_t n = top >= 0 ? top / 10 : -1;
    if (const auto row = FindRow(lines, n, decimalSeparator)) {
        return row->v + static_cast<double>(top - 10 * n) * row->dv;
    }
    // A top height on a centimetre mark is where the row below ends.
    if (top % 10 == 0) {
        if (const auto below = FindRow(lines, n - 1, decimalSeparator)) {
            return below->v + 10.0 * below->dv;
        }
    }
    return 0.0;
}

double LookupVolume(const SystemState& state, int tank, double levelMm,
                    std::string_view decimalSeparator) {
    if (!IsTank(tank)) return 0.0;
    // A full tank reads as the volume at the top height. It is worked out here from the table
    // and the sensor height of the last measurement rather than taken from Vmax, so a lookup
    // is right even between a table load and the next measurement.
    const auto top = static_cast<double>(TopHeight(state, tank));
    if (!(levelMm < top)) return TopHeightVolume(state, tank, decimalSeparator);
    if (levelMm < 0.0) return 0.0;
    const auto n = static_cast<std::int64_t>(std::trunc(levelMm * 0.1));
    const auto row = FindRow(state.Measured[tank].CalTable, n, decimalSeparator);
    if (!row) return 0.0;
    return row->v + (levelMm - 10.0 * static_cast<double>(n)) * row->dv;
}

double LookupLevel(const SystemState& state, int tank, double litres,
                   std::string_view decimalSeparator) {
    if (!IsTank(tank)) return 0.0;
    const std::int64_t top = TopHeight(state, tank);
    if (top <= 0 || !(litres > 0.0)) return 0.0;
    const auto topMm = static_cast<double>(top);
    // Levels without a row read as no volume at all: only the rows can reach a volume above 0.
    for (const auto& [n, value] : RowsBelow(state.Measured[tank].CalTable, top)) {
        const Row row = ParseRow(value, decimalSeparator);
        const double start = 10.0 * static_cast<double>(n);
        const double end = std::min(start + 10.0, topMm);
        if (row.v >= litres) return start;
        if (row.dv > 0.0 && litres <= row.v + (end - start) * row.dv)
            return std::min(start + (litres - row.v) / row.dv, end);
    }
    return topMm;
}
