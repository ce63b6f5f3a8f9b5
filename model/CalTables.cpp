#include "model/CalTables.h"

#include <cmath>
#include <optional>
#include <vector>

#include "model/CalTableIndex.h"
#include "model/DecimalText.h"
#include "model/TextLines.h"

namespace model {

namespace {

bool IsTank(int tank) {
    return tank >= 0 && tank < TankCount;
}

// V and dV of row n, if the table has that row.
std::optional<CalRow> FindRow(const std::vector<std::string>& lines, std::int64_t n,
                              std::string_view decimalSeparator) {
    if (n < 0) return std::nullopt;
    const auto value = FindEntry(lines, std::to_string(n));
    if (!value) return std::nullopt;
    return ParseCalRow(*value, decimalSeparator);
}

}  // namespace

std::optional<int> LoadCalTables(SystemState& state) {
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
    return firstFailure;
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
    const STankParams& m = state.Measured[tank];
    const CalTableIndex table(m.CalTable, decimalSeparator);
    return table.Level(litres, table.TopHeight(m.Hsens));
}

}  // namespace model
