#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace config {

// The numbers that only keys of our own hold (the processes): written the same on every machine,
// whatever the locale, and read back exactly.

// A decimal number with "." as its separator, as the C locale writes it ("12.5", "-3", "1e-07"),
// never the locale's own: a file means the same on every machine. Leading and trailing blanks,
// a "+" sign, hexadecimal, infinity and NaN give nothing, as does anything after the number.
std::optional<double> ParseIniNumber(std::string_view text);

// The shortest text that ParseIniNumber reads back as exactly value (finite values only).
std::string FormatIniNumber(double value);

// A decimal unsigned integer of at most 32 bits: digits only.
std::optional<std::uint32_t> ParseIniUnsigned(std::string_view text);

}  // namespace config
