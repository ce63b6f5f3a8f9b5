#pragma once

#include <cstdint>
#include <optional>

#include "model/Limits.h"
#include "model/Settings.h"

namespace ui {

// The rules of the measurement parameters window, apart from any widget: which values it adopts
// and what its two edits show.

// The Tag of the measurement-duration edit; any other Tag is the polling period.
inline constexpr int DurationTag = 1;

struct MeasurementWindowTexts {
    std::int32_t convertTime = 0;  // what Edit1 shows
    std::int32_t autoCycle = 0;    // what Edit2 shows
};

// Brings ConvertTime, AutoCycle and ComPort into their limits and returns what the edits show.
MeasurementWindowTexts RefreshMeasurementWindow(model::SMeasurementSettings& measurement,
                                                model::SComSettings& com);

// Enter in the edit with this Tag: adopts the typed value (nothing when the text was not an
// integer), limited as the field requires. Returns whether a value was adopted.
bool AdoptMeasurementValue(int tag, std::optional<std::int32_t> typed,
                           model::SMeasurementSettings& measurement);

}  // namespace ui
