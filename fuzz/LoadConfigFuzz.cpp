// LoadConfig on any bytes as Sondrix.ini, followed by what start-up does with the records.

#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "MemoryFile.h"
#include "config/Config.h"
#include "model/TankRules.h"

using namespace model;
using namespace config;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file("Sondrix.ini");
    file.Replace(std::string_view(reinterpret_cast<const char*>(data), size));
    SystemState s;
    LoadConfig(file.Path(), s);

    // Whatever the file says, the settings come out within their limits.
    FUZZ_CHECK(s.ComSettings.ComPort >= 1);
    FUZZ_CHECK(s.MeasurementSettings.ConvertTime >= 1000);
    FUZZ_CHECK(s.MeasurementSettings.ConvertTime <= 30000);
    FUZZ_CHECK(s.MeasurementSettings.AutoCycle >= 2 * s.MeasurementSettings.ConvertTime);
    for (const STankParams& t : s.Tanks) {
        FUZZ_CHECK(t.NumDT >= 0 && t.NumDT <= ThermometerCount);
        FUZZ_CHECK(t.NumDP >= 0 && t.NumDP <= DensitometerCount);
    }
    NormaliseTanks(s.Tanks);
    return 0;
}
