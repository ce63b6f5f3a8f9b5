/*
 * Turns process numbers to and from text with std::from_chars and std::to_chars, which ignore the
 * locale, so a file reads the same on every machine. Unsigned values are parsed digit by digit.
 */
#include "config/IniValues.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace config {

std::optional<double> ParseIniNumber(std::string_view text) {
    // from_chars takes "inf", "nan" and hexadecimal digits after "0x" in no form; only the
    // characters of a plain decimal number may start it.
    if (text.empty()) return std::nullopt;
    // After at most one leading '-', the first character must be a digit or '.'. So "+1", " 1" and
    // "inf" fail here, while a lone "-" is tested as itself and fails.
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(first >= '0' && first <= '9') && first != '.') return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A range error, trailing text such as "1.5x" or "0x1", or a non-finite result all give
    // nothing.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatIniNumber(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) return "0";
    return std::string(text, end);
}

std::optional<std::uint32_t> ParseIniUnsigned(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // The test after each digit keeps value far below the 64-bit limit. "4294967296" fails on
        // its last digit, and leading zeros as in "007" still give 7.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace config
