#pragma once

#include <QString>

#include <array>

#include "model/TankParams.h"

// The rules of the sensor parameters window, apart from any widget. Each edit of the window
// carries a Tag naming the field it shows: Tag / 10 is the group, Tag % 10 the sensor index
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

// What the edit with this Tag shows for the tank; an empty text for a Tag that names no field.
QString SensorFieldText(const STankParams& tank, int tag);

// Enter in the edit with this Tag: stores the typed text into its field. Returns false, storing
// nothing, when the text does not convert (or the Tag names no field).
bool StoreSensorField(STankParams& tank, int tag, const QString& text);

// Brings the fields the window limits into range: the sensor height, the lengths of the two
// texts, the spot temperatures and densities.
void LimitSensorFields(STankParams& tank);

// Eight bytes from a typed identifier, two characters per byte. No character is refused: the
// digits and A to F in either case give their hexadecimal values, any other character what the
// gauge's own formula makes of it; a character missing from a short text counts as '0'.
SensorId ParseTypedSensorId(const QString& text);

// "Apply to all": the sensor parameters, the texts and the table file of one tank given to
// another. The levels, the averages and the sensor counts stay.
void CopySensorParameters(const STankParams& from, STankParams& to);
