#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/TankParams.h"

// The value forms of Sondrix.ini.

// A decimal integer: an optional '+' or '-' and at least one digit, nothing else, in the range
// of a signed 32-bit number. Anything else (an empty value, trailing characters, hexadecimal,
// an out-of-range number) gives nothing, and the caller uses the key's default.
std::optional<std::int32_t> ParseIniInt(std::string_view text);

// A decimal number with "." as its separator, as the C locale writes it ("12.5", "-3", "1e-07"),
// never the locale's own: a file means the same on every machine. Leading and trailing blanks,
// a "+" sign, hexadecimal, infinity and NaN give nothing, as does anything after the number.
std::optional<double> ParseIniNumber(std::string_view text);

// The shortest text that ParseIniNumber reads back as exactly value (finite values only).
std::string FormatIniNumber(double value);

// A decimal unsigned integer of at most 32 bits: digits only.
std::optional<std::uint32_t> ParseIniUnsigned(std::string_view text);

// Eight pairs of hexadecimal digits, either case, the first pair being byte 0. A character
// missing from a short text counts as '0', a pair that is not two hex digits gives 00, and
// characters after the sixteenth are ignored.
SensorId ParseSensorId(std::string_view text);

// Sixteen upper-case hexadecimal digits, byte 0 first.
std::string FormatSensorId(const SensorId& id);
