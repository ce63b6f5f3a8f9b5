#include "ui/MeasurementWindowRules.h"

#include <algorithm>
#include <limits>

namespace {

std::int32_t ShortestCycle(const SMeasurementSettings& measurement) {
    const std::int64_t twice = 2 * std::int64_t{measurement.ConvertTime};
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(twice, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

MeasurementWindowTexts RefreshMeasurementWindow(SMeasurementSettings& measurement,
                                                SComSettings& com) {
    measurement.ConvertTime = std::clamp(measurement.ConvertTime, MinConvertTime, MaxConvertTime);
    measurement.AutoCycle = std::max(measurement.AutoCycle, ShortestCycle(measurement));
    if (com.ComPort == 0) com.ComPort = 1;
    // ComPort is 8 bits wide, so MaxComPort (255) is its own upper limit.
    return {measurement.ConvertTime, measurement.AutoCycle};
}

bool AdoptMeasurementValue(int tag, std::optional<std::int32_t> typed,
                           SMeasurementSettings& measurement) {
    if (!typed) return false;
    if (tag == DurationTag) {
        measurement.ConvertTime = std::clamp(*typed, MinConvertTime, MaxConvertTime);
    } else {
        measurement.AutoCycle = std::max(*typed, ShortestCycle(measurement));
    }
    return true;
}
