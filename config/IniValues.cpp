#include "config/IniValues.h"

#include <limits>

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
