#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/TankParams.h"

namespace model {

// The fields of the sensor parameters window, whoever sets them: the window by its edits, the
// control API by name. Each field has a Tag: Tag / 10 is the group, Tag % 10 the sensor index
// (sensor number - 1).
enum SensorGroup : int {
    ThermometerHeightGroup = 0,   // HT, whole mm
    ThermometerIdGroup = 1,       // IDT
    ThermometerTempGroup = 2,     // Tn, 0.1 degC
    DensitometerHeightGroup = 3,  // HP, whole mm
    DensitometerIdGroup = 4,      // IDP
    DensityCorrectionGroup = 5,   // Padd, 0.1 kg/m3
    DensitometerTempGroup = 6,    // TPn, 0.1 degC
    DensityGroup = 7,             // Pn, 0.1 kg/m3
    TankGroup = 10,               // the texts and heights of the tank, by index below
};

inline constexpr int VersionTag = TankGroup * 10;           // Version
inline constexpr int CopyrightTag = TankGroup * 10 + 1;     // Copyright
inline constexpr int SensorHeightTag = TankGroup * 10 + 2;  // Hsens, 0.1 mm
inline constexpr int StandHeightTag = TankGroup * 10 + 3;   // Hadd, 0.1 mm

// Every Tag the window has an edit for.
inline constexpr int SensorFieldCount = 3 * ThermometerCount + 5 * DensitometerCount + 4;
std::array<int, SensorFieldCount> SensorFieldTags();
bool IsSensorField(int tag);
int SensorsOfGroup(int group);

// What a field holds, as stored: a whole number (the heights, in mm), a number in tenths (0.1 mm,
// 0.1 degC, 0.1 kg/m3), an identifier or an 8-bit text. Only the member that its kind names is
// set; a Tag that names no field is None.
struct SensorFieldValue {
    enum class Kind { None, Whole, Tenths, Id, Text };
    Kind kind = Kind::None;
    std::int64_t number = 0;
    const SensorId* id = nullptr;
    const std::string* text = nullptr;
};
SensorFieldValue ReadSensorField(const STankParams& tank, int tag);

// A number for a numeric field, in the unit the window shows (mm, degC, kg/m3), stored as the
// window stores a typed one: whole millimetres for the heights (a value with decimals or beyond
// 32 signed bits is refused), the sensor height in exact tenths, every other field in tenths
// rounded to single precision first, as the gauges compute it. Returns false, storing nothing,
// for a number that has no such form or a Tag that names no numeric field.
bool StoreSensorNumber(STankParams& tank, int tag, double typed);

// Brings the fields the window limits into range: the sensor height, the lengths of the two
// texts, the spot temperatures and densities.
void LimitSensorFields(STankParams& tank);

// "Apply to all": the sensor parameters, the texts and the table file of one tank given to
// another. The levels, the averages and the sensor counts stay.
void CopySensorParameters(const STankParams& from, STankParams& to);

}  // namespace model
