#include "config/IniValues.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> ParseIniInt(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The magnitude stops growing once past the range, so no number of digits can overflow.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<double> ParseIniNumber(std::string_view text) {
    // from_chars takes "inf", "nan" and hexadecimal digits after "0x" in no form; only the
    // characters of a plain decimal number may start it.
    if (text.empty()) return std::nullopt;
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(first >= '0' && first <= '9') && first != '.') return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

SensorId ParseSensorId(std::string_view text) {
    SensorId id{};
    for (std::size_t k = 0; k < id.size(); ++k) {
        const std::size_t at = 2 * k;
        const int high = HexDigit(at < text.size() ? text[at] : '0');
        const int low = HexDigit(at + 1 < text.size() ? text[at + 1] : '0');
        id[k] = (high < 0 || low < 0) ? 0 : static_cast<std::uint8_t>(high * 16 + low);
    }
    return id;
}

std::string FormatSensorId(const SensorId& id) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(2 * id.size());
    for (const std::uint8_t b : id) {
        out += Digits[b >> 4];
        out += Digits[b & 0x0F];
    }
    return out;
}
