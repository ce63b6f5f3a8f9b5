// A calibration table file of any bytes loaded with LoadCalTables, then looked up at levels,
// sensor heights and decimal separators taken from the input's last bytes, turned from volumes
// back into levels, and filled or drained by a process.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "MemoryFile.h"
#include "model/CalTableIndex.h"
#include "model/CalTables.h"
#include "model/Measurement.h"
#include "model/ProcessEngine.h"
#include "model/TankRules.h"
#include "model/TextLines.h"

using namespace model;

namespace {

class NoWindow : public MeasurementDisplay {
public:
    int CurrentTank() const override { return 0; }
    void ShowResults(const MeasurementResults&) override {}
    void ShowMeasurementRunning(bool) override {}
};

// The station's step.
constexpr double ProcessRunnerStepMs = 500.0;

bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// LookupLevel the slow way, through the text as LookupVolume reads it: of the centimetres that
// some line names, in order, the first whose row reaches litres below the top; otherwise the top.
double LowestLevelHolding(const std::vector<std::string>& lines, std::int64_t top, double litres,
                          std::string_view separator) {
    if (top <= 0 || !(litres > 0.0)) return 0.0;
    std::set<std::int64_t> named;
    for (const std::string& line : lines) {
        const std::string name = line.substr(0, line.find('='));
        if (name.empty() || name.size() > 12 || line.find('=') == std::string::npos) continue;
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::int64_t n = std::stoll(name);
        if (std::to_string(n) == name) named.insert(n);
    }
    const auto topMm = static_cast<double>(top);
    for (const std::int64_t n : named) {
        if (10 * n >= top) break;
        const CalRow row = ParseCalRow(*FindEntry(lines, std::to_string(n)), separator);
        const double start = 10.0 * static_cast<double>(n);
        const double end = std::min(start + 10.0, topMm);
        if (row.v >= litres) return start;
        if (row.dv > 0.0 && litres <= row.v + (end - start) * row.dv)
            return std::min(start + (litres - row.v) / row.dv, end);
    }
    return topMm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file("table.txt");
    static const std::array<std::string, 3> separators = {".", ",", "\u066B"};
    FuzzedDataProvider in(data, size);

    SystemState state;
    STankParams& tank = state.Tanks[0];
    tank.Hsens = in.ConsumeIntegral<std::uint32_t>();
    tank.Hoil = in.ConsumeIntegral<std::uint32_t>();
    tank.Hh2o = in.ConsumeIntegral<std::uint32_t>();
    tank.P = in.ConsumeIntegral<std::uint32_t>();
    state.Measured[0].Hsens = in.ConsumeIntegral<std::uint32_t>();
    const std::string& separator = separators[in.ConsumeIntegralInRange<std::size_t>(0, 2)];
    const double level = in.ConsumeIntegral<std::int32_t>() * 0.1;
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    file.Replace(bytes);
    tank.Table = file.Path();
    // Tank 1 has no table file, so it is the first that fails, unless the table is beyond the
    // limits of a table and is refused itself.
    const std::vector<std::string> lines = SplitTextLines(bytes);
    const bool fits = bytes.size() <= MaxCalTableBytes && lines.size() <= MaxCalTableLines;
    FUZZ_CHECK(LoadCalTables(state) == (fits ? 1 : 0));
    FUZZ_CHECK(state.Measured[0].CalTable == (fits ? lines : std::vector<std::string>()));

    // Every level at or above the top height reads as the volume there; none below 0 has any.
    const std::int64_t top = TopHeight(state, 0);
    const double full = TopHeightVolume(state, 0, separator);
    const std::array<double, 6> levels = {level,     static_cast<double>(top),
                                          top - 0.5, top + 0.5,
                                          -level,    static_cast<double>(top) * 1e9};
    for (double mm : levels) {
        const double v = LookupVolume(state, 0, mm, separator);
        if (!(mm < static_cast<double>(top))) FUZZ_CHECK(Same(v, full));
        if (mm < 0.0 && mm < static_cast<double>(top)) FUZZ_CHECK(v == 0.0);
    }

    // The processes' index of the table reads it as the lookups do, and a volume turned back
    // into a level stays within the tank: the lowest level that holds it.
    const CalTableIndex index(state.Measured[0].CalTable, separator);
    FUZZ_CHECK(index.TopHeight(state.Measured[0].Hsens) == top);
    FUZZ_CHECK(Same(index.TopVolume(top), full));
    const double topMm = std::max(static_cast<double>(top), 0.0);
    for (double mm : levels) {
        const double litres = LookupVolume(state, 0, mm, separator);
        FUZZ_CHECK(Same(index.Volume(mm, top), litres));
        const double back = LookupLevel(state, 0, litres, separator);
        FUZZ_CHECK(back >= 0.0 && back <= topMm);
        FUZZ_CHECK(
            Same(back, LowestLevelHolding(state.Measured[0].CalTable, top, litres, separator)));
    }

    // A product filling or draining through the table, at a flow of the level's number, keeps
    // the tank within its limits.
    state.Processes[0].product = {true, level, level, std::nullopt};
    ProcessEngine engine(state, separator);
    for (int step = 0; step < 4; ++step)
        engine.Step(ProcessRunnerStepMs);
    const STankParams moved = state.Tanks[0];
    NormaliseTanks(state.Tanks);
    FUZZ_CHECK(moved.Hoil == state.Tanks[0].Hoil && moved.Hoil <= moved.Hsens);

    // The end of a measurement takes the records over and derives from the same table.
    NoWindow window;
    FinishMeasurement(state, {separator, " "}, window);
    FUZZ_CHECK(state.Measured[0].CalTable == (fits ? lines : std::vector<std::string>()));
    return 0;
}
