#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace model {

// The limits and defaults of the simulated measuring system, each said once: Sondrix.ini's
// loader, the records' start values, NormaliseTanks, the sensor and measurement windows and
// the track bars all take them from here.

// Serial settings. Port numbers are 1 to MaxComPort; the others are only kept and written back.
inline constexpr unsigned MaxComPort = 255;
inline constexpr std::uint8_t DefaultComPort = 1;
inline constexpr std::int32_t DefaultComBaudRate = 9600;
inline constexpr std::uint8_t DefaultComBits = 8;
inline constexpr std::uint8_t DefaultComParity = 0;
inline constexpr std::uint8_t DefaultComStopbits = 0;

// Measurement timing, in ms: the duration of a measurement, and the period of the automatic
// cycle, which is never shorter than two measurements.
inline constexpr std::int32_t MinConvertTime = 1000;
inline constexpr std::int32_t MaxConvertTime = 30000;
inline constexpr std::int32_t DefaultConvertTime = 3000;
// What Sondrix.ini's AutoCycle key stands for when it is missing. The rule below raises it at
// once: with DefaultConvertTime the program runs a cycle of 6000 ms, and with ConvertTime=1000
// one of 2000 ms.
inline constexpr std::int32_t DefaultAutoCycle = 2000;

constexpr std::int32_t LimitedConvertTime(std::int32_t convertTime) {
    return std::clamp(convertTime, MinConvertTime, MaxConvertTime);
}

// Twice the duration, held within 32 bits whatever duration it is given.
constexpr std::int32_t ShortestAutoCycle(std::int32_t convertTime) {
    const std::int64_t twice = 2 * std::int64_t{convertTime};
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(twice, std::numeric_limits<std::int32_t>::max()));
}

constexpr std::int32_t LimitedAutoCycle(std::int32_t autoCycle, std::int32_t convertTime) {
    return std::max(autoCycle, ShortestAutoCycle(convertTime));
}

// The simulated readings, as NormaliseTanks limits them and the track bars span them. The spot
// temperatures and densities of the sensor window share these limits.
inline constexpr std::int32_t MinTemperature = -400;  // 0.1 degC: -40.0 degC
inline constexpr std::int32_t MaxTemperature = 500;   // 0.1 degC: 50.0 degC
inline constexpr std::uint32_t MinDensity = 7000;     // 0.1 kg/m3: 700.0 kg/m3
inline constexpr std::uint32_t MaxDensity = 9000;     // 0.1 kg/m3: 900.0 kg/m3
// A sensor at least this tall (0.1 mm) holds its bottom water to WaterLimit; a shorter one to its
// own height.
inline constexpr std::uint32_t WaterLimitSensorHeight = 2500;
inline constexpr std::uint32_t WaterLimit = 1000;
// The water track bar stops at 250.0 mm, although the water level itself is limited to
// WaterLimit for tall sensors.
inline constexpr std::uint32_t WaterBarTop = 2500;
// The sensor window keeps the sensor height at least this (0.1 mm: 125.0 mm).
inline constexpr std::uint32_t MinSensorHeight = 1250;

// The two texts of a gauge. The record keeps the copyright at 24 characters, whatever older
// captions said; a tank without a configuration has these lengths in '0's.
inline constexpr std::size_t VersionLength = 10;
inline constexpr std::size_t CopyrightLength = 24;

}  // namespace model
