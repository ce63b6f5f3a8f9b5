/*
 * Brings the measurement window's values into their limits: RefreshMeasurementWindow limits the
 * whole settings at once, and AdoptMeasurementValue limits one value that was typed in.
 */
#include "ui/MeasurementWindowRules.h"

using namespace model;

namespace ui {

MeasurementWindowTexts RefreshMeasurementWindow(SMeasurementSettings& measurement,
                                                SComSettings& com) {
    measurement.ConvertTime = LimitedConvertTime(measurement.ConvertTime);
    // AutoCycle is limited after ConvertTime, so its limit is checked against the duration that
    // was just limited rather than the stored one.
    measurement.AutoCycle = LimitedAutoCycle(measurement.AutoCycle, measurement.ConvertTime);
    // Port number zero is treated as unset and replaced with DefaultComPort.
    if (com.ComPort == 0) com.ComPort = DefaultComPort;
    // ComPort is 8 bits wide, so MaxComPort (255) is its own upper limit.
    return {measurement.ConvertTime, measurement.AutoCycle};
}

bool AdoptMeasurementValue(int tag, std::optional<std::int32_t> typed,
                           SMeasurementSettings& measurement) {
    // Text that was not an integer leaves the settings unchanged.
    if (!typed) return false;
    if (tag == DurationTag) {
        measurement.ConvertTime = LimitedConvertTime(*typed);
    } else {
        // Only AutoCycle changes here, and it is limited against the ConvertTime already stored.
        // Adopting a new duration does not limit AutoCycle again.
        measurement.AutoCycle = LimitedAutoCycle(*typed, measurement.ConvertTime);
    }
    return true;
}

}  // namespace ui
