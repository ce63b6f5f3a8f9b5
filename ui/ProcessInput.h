#pragma once

#include <QString>

#include <array>
#include <optional>

#include "model/TankParams.h"
#include "model/TankProcess.h"

// The edit boxes of the "Процессы" window, as texts, and their reading into a tank's process
// settings with the operator's messages.
enum class ProcessField : int {
    ProductFlow,
    LevelRate,
    ProductTarget,
    WaterRate,
    WaterTarget,
    TemperatureTarget,
    TimeConstant,
    DensityRate,
    DensityTarget,
    NoiseLevel,
    NoiseTemperature,
    NoiseSeed,
};
inline constexpr int ProcessFieldCount = 12;

using ProcessTexts = std::array<QString, ProcessFieldCount>;

// The limits of the rates and noise, in the operator's units. Targets are held to what the
// tank's readings can be (NormaliseTanks), since a target outside them is never reached.
namespace ProcessInputLimits {
inline constexpr double Rate = 100000.0;  // |m3/h|, |mm/min|, |mm/h|, |kg/m3 per h|
inline constexpr double MinTemperatureC = -40.0;
inline constexpr double MaxTemperatureC = 50.0;
inline constexpr double MinTimeConstantS = 0.1;
inline constexpr double MaxTimeConstantS = 10000000.0;
inline constexpr double MinDensity = 700.0;
inline constexpr double MaxDensity = 900.0;
inline constexpr double NoiseLevelMm = 10000.0;
inline constexpr double NoiseTemperatureC = 100.0;
}  // namespace ProcessInputLimits

// A number as the operator reads and types it: the locale's separator, no needless digits.
QString FormatProcessNumber(double value);

ProcessTexts FormatProcess(const TankProcess& process);

struct ProcessInput {
    std::optional<TankProcess> process;
    ProcessField field = ProcessField::ProductFlow;  // the first wrong field, without a process
    QString message;
};

// Reads the texts into base's settings (its `on` flags kept). tank gives the limits of the
// targets. The first field that does not read is named in the message and nothing is taken.
ProcessInput ParseProcess(const ProcessTexts& texts, const TankProcess& base,
                          const STankParams& tank);
