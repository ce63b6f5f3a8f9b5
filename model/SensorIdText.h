#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/TankParams.h"

namespace model {

// A sensor ID as text: sixteen hexadecimal digits, two per byte, byte 0 first. Sondrix.ini, the
// windows, the control API and the host tool write it so; they differ only in what they make of
// a text that is not sixteen hex digits.

// Sixteen upper-case hexadecimal digits.
std::string FormatSensorId(const SensorId& id);

// Exactly sixteen hex digits, either case; nothing for any other text.
std::optional<SensorId> ParseSensorIdHex(std::string_view text);

// Sondrix.ini's form, which never refuses a text: a character missing from a short text counts
// as '0', a pair that is not two hex digits gives 00, and characters after the sixteenth are
// ignored.
SensorId ParseSensorId(std::string_view text);

// An identifier typed as 8-bit text, which is never refused either: the digits and A to F in
// either case give their hexadecimal values, any other character what the gauge's own formula
// makes of it; a character missing from a short text counts as '0'.
SensorId ParseSensorIdBytes(std::string_view bytes);

}  // namespace model
