/*
 * Maps each of the five readings to its tank member, stores raw or typed values into those members
 * as 32 bits, and builds the vertical track bar of a reading from the tank's current limits. Bar
 * places a value with max - (v - min) and TrackBarValue inverts that formula, so a position read
 * back from the slider gives the value that was shown. The label fields keep the unclamped limits,
 * while the slider range is held to SliderLimit.
 */
#include "model/TankReadings.h"

#include <algorithm>
#include <cmath>

#include "model/Limits.h"

namespace model {

namespace {

// An unsigned member holding a wrapped negative, e.g. 4294967291, becomes 1'000'000'000 here and
// so fits the slider's int.
int ToSlider(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, -SliderLimit, SliderLimit));
}

TrackBarSetting Bar(std::int64_t minimum, std::int64_t maximum, std::int64_t value,
                    bool wholeLabels = false) {
    TrackBarSetting bar;
    bar.minLabelTenths = minimum;
    bar.maxLabelTenths = maximum;
    bar.wholeLabels = wholeLabels;
    bar.minimum = ToSlider(minimum);
    // When the upper limit lies below the lower one, e.g. Hh2o 500 above Hsens 300, both ends
    // become 500 instead of an inverted range.
    bar.maximum = std::max(bar.minimum, ToSlider(maximum));
    const std::int64_t shown = std::clamp<std::int64_t>(value, bar.minimum, bar.maximum);
    // Example: minimum 0, maximum 1000, value 250 gives position 750; TrackBarValue(0, 1000, 750)
    // gives 250 back.
    bar.position = static_cast<int>(std::int64_t{bar.maximum} - (shown - bar.minimum));
    return bar;
}

}  // namespace

bool IsReadingTag(int tag) {
    return tag >= 1 && tag <= ReadingCount;
}

std::int64_t ReadingValue(const STankParams& tank, Reading reading) {
    switch (reading) {
        case Reading::ProductLevel:
            return tank.Hoil;
        case Reading::WaterLevel:
            return tank.Hh2o;
        case Reading::Temperature:
            return tank.T;
        case Reading::Density:
            return tank.P;
        case Reading::Layer:
            return tank.Hlay1;
    }
    return 0;
}

void StoreReading(STankParams& tank, Reading reading, std::int64_t value) {
    // Only the low 32 bits are kept: -5 becomes 0xFFFFFFFB, which ReadingValue returns as
    // 4294967291 from an unsigned member but as -5 from T.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
    switch (reading) {
        case Reading::ProductLevel:
            tank.Hoil = bits;
            break;
        case Reading::WaterLevel:
            tank.Hh2o = bits;
            break;
        case Reading::Temperature:
            tank.T = static_cast<std::int32_t>(bits);
            break;
        case Reading::Density:
            tank.P = bits;
            break;
        case Reading::Layer:
            tank.Hlay1 = bits;
            break;
    }
}

bool StoreTypedReading(STankParams& tank, Reading reading, double typed) {
    // Truncation toward zero: 12.34 gives 123, -0.05 gives 0.
    const double tenths = std::trunc(typed * 10.0);
    // 2^63: beyond it the count of tenths has no integer form at all.
    constexpr double Limit = 9223372036854775808.0;
    // NaN and infinity fail isfinite and are refused along with counts beyond the int64 range.
    if (!std::isfinite(tenths) || tenths >= Limit || tenths < -Limit) return false;
    StoreReading(tank, reading, static_cast<std::int64_t>(tenths));
    return true;
}

TrackBarSetting TrackBarFor(const STankParams& tank, Reading reading) {
    switch (reading) {
        case Reading::ProductLevel:
            return Bar(tank.Hh2o, tank.Hsens, tank.Hoil);
        case Reading::WaterLevel:
            // The water bar tops out at the smaller of the sensor height and WaterBarTop.
            return Bar(0, std::min(tank.Hsens, WaterBarTop), tank.Hh2o);
        case Reading::Temperature:
            return Bar(MinTemperature, MaxTemperature, tank.T);
        case Reading::Density:
            return Bar(MinDensity, MaxDensity, tank.P);
        case Reading::Layer:
            // The layer lies between water and product; its labels show whole numbers.
            return Bar(tank.Hh2o, tank.Hoil, tank.Hlay1, true);
    }
    return {};
}

std::int64_t TrackBarValue(int minimum, int maximum, int position) {
    return std::int64_t{minimum} + maximum - position;
}

}  // namespace model
