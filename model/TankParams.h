#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace model {

// Number of tanks the measuring system serves; tank number n lives at index n - 1.
inline constexpr int TankCount = 16;
inline constexpr int ThermometerCount = 8;
inline constexpr int DensitometerCount = 3;

// A sensor ID as eight bytes, byte 0 being the one written first.
using SensorId = std::array<std::uint8_t, 8>;

// One tank. Unsigned members keep a negative number as its 32-bit two's-complement pattern, so
// they compare and divide as very large values, exactly as the gauges do.
struct STankParams {
    std::vector<std::string> CalTable;  // lines of the calibration table; used only in Measured
    std::string Table;                  // calibration table file, as the file system's bytes
    std::string Version;                // 8-bit text, 10 characters after NormaliseTanks
    std::string Copyright;              // 8-bit text
    std::array<SensorId, ThermometerCount> IDT{};
    std::array<SensorId, DensitometerCount> IDP{};
    std::array<std::uint32_t, ThermometerCount> HT{};     // mm
    std::array<std::uint32_t, DensitometerCount> HP{};    // mm
    std::uint32_t Hsens = 0;                              // 0.1 mm
    std::uint32_t Hadd = 0;                               // 0.1 mm
    std::int32_t NumDP = 0;                               // derived by RecountSensors
    std::array<std::uint32_t, DensitometerCount> Padd{};  // 0.1 kg/m3
    std::int32_t NumDT = 0;                               // derived by RecountSensors
    std::uint32_t Hoil = 0;                               // 0.1 mm
    std::uint32_t Hh2o = 0;                               // 0.1 mm
    std::uint32_t Hlay1 = 0;                              // 0.1 mm
    std::int32_t T = 0;                                   // 0.1 degC
    std::array<std::int32_t, ThermometerCount> Tn{};      // 0.1 degC
    std::uint32_t P = 0;                                  // 0.1 kg/m3
    std::array<std::uint32_t, DensitometerCount> Pn{};    // 0.1 kg/m3
    std::array<std::int32_t, DensitometerCount> TPn{};    // 0.1 degC
    float Preduced = 0.0f;                                // 0.1 kg/m3; used only in Measured
    float Vmax = 0.0f;                                    // litres; used only in Measured
    float Voil = 0.0f;                                    // litres; used only in Measured
    float Moil = 0.0f;                                    // kg; used only in Measured

    bool operator==(const STankParams&) const = default;
};

using TankArray = std::array<STankParams, TankCount>;

// The record a tank starts with when the configuration file says nothing about it.
STankParams DefaultTank();

}  // namespace model
