#pragma once

#include <QString>

#include <array>
#include <optional>

#include "model/TankParams.h"
#include "model/TankProcess.h"

namespace ui {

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

// A number as the operator reads and types it: the locale's separator, no needless digits.
QString FormatProcessNumber(double value);

ProcessTexts FormatProcess(const model::TankProcess& process);

struct ProcessInput {
    std::optional<model::TankProcess> process;
    ProcessField field = ProcessField::ProductFlow;  // the first wrong field, without a process
    QString message;
};

// Reads the texts into base's settings (its `on` flags kept), within the limits a scenario
// and the control API keep (ProcessLimits); a target also within what the tank's readings can be
// (NormaliseTanks), since a target outside them is never reached. The first field that does not
// read is named in the message and nothing is taken.
ProcessInput ParseProcess(const ProcessTexts& texts, const model::TankProcess& base,
                          const model::STankParams& tank);

}  // namespace ui
