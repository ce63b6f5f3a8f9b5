// A calibration table file of any bytes loaded with LoadCalTables, then looked up at levels,
// sensor heights and decimal separators taken from the input's last bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "MemoryFile.h"
#include "model/CalTables.h"
#include "model/Measurement.h"
#include "model/TextLines.h"

namespace {

class NoWindow : public MeasurementDisplay {
public:
    int CurrentTank() const override { return 0; }
    void ShowResults(const MeasurementResults&) override {}
    void ShowMeasurementField(std::string_view) override {}
};

bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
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

    // The end of a measurement takes the records over and derives from the same table.
    NoWindow window;
    FinishMeasurement(state, {separator, " "}, window);
    FUZZ_CHECK(state.Measured[0].CalTable == (fits ? lines : std::vector<std::string>()));
    return 0;
}
