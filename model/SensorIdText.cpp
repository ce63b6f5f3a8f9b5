/*
 * Converts sensor IDs between byte arrays and hex text with one formatter and three parsers that
 * differ in how strict they are. They share the ByteText helpers, and the lenient parsers read any
 * character past the end of a short text as '0'.
 */
#include "model/SensorIdText.h"

#include "model/ByteText.h"

namespace model {

namespace {

// Two digits per byte of SensorId; ParseSensorIdHex accepts only this exact length.
constexpr std::size_t IdDigits = 2 * std::tuple_size_v<SensorId>;

// The character at, or '0' past the end of a short text.
char DigitAt(std::string_view text, std::size_t at) {
    return at < text.size() ? text[at] : '0';
}

}  // namespace

std::string FormatSensorId(const SensorId& id) {
    std::string out;
    out.reserve(IdDigits);
    for (const std::uint8_t b : id)
        AppendHexByte(out, b);
    return out;
}

std::optional<SensorId> ParseSensorIdHex(std::string_view text) {
    if (text.size() != IdDigits) return std::nullopt;
    SensorId id{};
    for (std::size_t k = 0; k < id.size(); ++k) {
        const auto b = ReadHexPair(text, 2 * k);
        if (!b) return std::nullopt;
        id[k] = *b;
    }
    return id;
}

SensorId ParseSensorId(std::string_view text) {
    SensorId id{};
    for (std::size_t k = 0; k < id.size(); ++k) {
        const auto high = HexDigitValue(DigitAt(text, 2 * k));
        const auto low = HexDigitValue(DigitAt(text, 2 * k + 1));
        // If either digit of a pair fails to read, the whole byte becomes 0, not just its half.
        id[k] = high && low ? static_cast<std::uint8_t>(*high << 4 | *low) : 0;
    }
    return id;
}

SensorId ParseSensorIdBytes(std::string_view bytes) {
    const auto nibble = [&bytes](std::size_t at) {
        auto c = static_cast<std::uint8_t>(DigitAt(bytes, at));
        // An operator types hex in either case; the gauge's formula alone knows only A to F.
        if (c >= 'a' && c <= 'f') c = static_cast<std::uint8_t>(c - 'a' + 'A');
        // For 'A' to 'F' the difference is 17 to 22, and subtracting 7 gives 10 to 15. For other
        // characters the byte arithmetic wraps, and the 8-bit cast in the loop keeps only the low
        // bits of the combined value.
        const auto n = static_cast<std::uint8_t>(c - '0');
        return static_cast<std::uint8_t>(n > 9 ? n - 7 : n);
    };
    SensorId id{};
    for (std::size_t i = 0; i < id.size(); ++i) {
        id[i] = static_cast<std::uint8_t>(nibble(2 * i) * 16 + nibble(2 * i + 1));
    }
    return id;
}

}  // namespace model
