#pragma once

#include <QString>

#include "model/SensorRules.h"

namespace ui {

// The texts of the sensor parameters window; the fields and their rules are the model's.

// What the edit with this Tag shows for the tank; an empty text for a Tag that names no field.
QString SensorFieldText(const model::STankParams& tank, int tag);

// Enter in the edit with this Tag: stores the typed text into its field. Returns false, storing
// nothing, when the text does not convert (or the Tag names no field).
bool StoreSensorField(model::STankParams& tank, int tag, const QString& text);

// Eight bytes from a typed identifier, two characters per byte. No character is refused: the
// digits and A to F in either case give their hexadecimal values, any other character what the
// gauge's own formula makes of it; a character missing from a short text counts as '0'.
model::SensorId ParseTypedSensorId(const QString& text);

}  // namespace ui
