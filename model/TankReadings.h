#pragma once

#include <cstdint>

#include "model/TankParams.h"

namespace model {

// The five simulated readings the operator sets in the main window. The edit box and the track
// bar of a column carry the number of their reading as their Tag.
enum class Reading : int {
    ProductLevel = 1,  // Hoil
    WaterLevel = 2,    // Hh2o
    Temperature = 3,   // T
    Density = 4,       // P
    Layer = 5,         // Hlay1
};

inline constexpr int ReadingCount = 5;

// Whether a Tag names one of the five readings.
bool IsReadingTag(int tag);

// The member of the tank that the reading is, as a signed 64-bit value (unsigned members as
// their unsigned reading).
std::int64_t ReadingValue(const STankParams& tank, Reading reading);

// Stores a raw value into the member, as 32 bits: a negative value in an unsigned member keeps its
// two's-complement pattern.
void StoreReading(STankParams& tank, Reading reading, std::int64_t value);

// Takes over a number the operator typed in millimetres, degrees or kg/m3: times 10, truncated
// toward zero. A number too large for any 64-bit count of tenths is refused (false).
bool StoreTypedReading(STankParams& tank, Reading reading, double typed);

// Range, position and labels of one vertical track bar. The maximum stands at the top, so the
// position of a value v is max - (v - min). Huge unsigned members are held to SliderLimit so that
// the slider's int arithmetic can neither overflow nor turn the bar upside down.
struct TrackBarSetting {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    std::int64_t minLabelTenths = 0;
    std::int64_t maxLabelTenths = 0;
    bool wholeLabels = false;  // "0." instead of "0.0"
};

inline constexpr int SliderLimit = 1'000'000'000;

TrackBarSetting TrackBarFor(const STankParams& tank, Reading reading);

// The value that a track bar position means: min + max - position.
std::int64_t TrackBarValue(int minimum, int maximum, int position);

}  // namespace model
