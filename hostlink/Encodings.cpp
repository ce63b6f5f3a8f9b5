#include "hostlink/Encodings.h"

#include <cmath>
#include <limits>

#include "model/ByteText.h"

using namespace model;

namespace hostlink {

void HexByte(std::string& out, std::uint32_t v) {
    AppendHexByte(out, static_cast<std::uint8_t>(v & 0xFF));
}

void HexWord(std::string& out, std::uint32_t v) {
    HexByte(out, v >> 8);
    HexByte(out, v);
}

void HexTenths(std::string& out, std::uint32_t v) {
    HexWord(out, v / 10);
    HexByte(out, v % 10);
}

void HexSignedTenths(std::string& out, std::int32_t v) {
    // Unsigned negation keeps the most negative value defined.
    const std::uint32_t magnitude =
        v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    HexByte(out, v < 0 ? 0xFF : 0x00);
    HexByte(out, magnitude / 10);
    HexByte(out, magnitude % 10);
}

std::int32_t TruncateToInt32(double x) {
    if (std::isnan(x)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (x <= lo) return std::numeric_limits<std::int32_t>::min();
    if (x >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(x);
}

std::uint32_t TruncateToUint32(double x) {
    if (std::isnan(x) || x <= 0.0) return 0;
    constexpr double hi = std::numeric_limits<std::uint32_t>::max();
    if (x >= hi) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(x);
}

void HexLongTenths(std::string& out, float x) {
    // The tenths are taken in double precision, as the gauges' wider registers do.
    const double wide = std::isnan(x) ? 0.0 : static_cast<double>(x);
    const std::int32_t i = TruncateToInt32(wide);
    // A value past the 32-bit range goes out as the range's end with the tenths digit 0, never a
    // tenths "digit" made of what was cut off. 0 rather than 9 at the top: a float that large has
    // no fraction at all (from 2^23 on, every float is a whole number), so the largest values
    // that still fit go out with tenths 0 as well, and a 9 would claim a fraction that neither the
    // value nor its neighbours have.
    const bool clamped = wide >= 2147483648.0 || wide < -2147483648.0;
    const std::int32_t tenths = clamped ? 0 : TruncateToInt32(10.0 * wide - 10.0 * i);
    const auto bits = static_cast<std::uint32_t>(i);
    HexWord(out, bits >> 16);
    HexWord(out, bits);
    HexByte(out, static_cast<std::uint32_t>(tenths));
}

void HexId(std::string& out, const SensorId& id) {
    for (std::uint8_t b : id)
        HexByte(out, b);
}

void HexText(std::string& out, std::string_view text) {
    for (char c : text)
        HexByte(out, static_cast<unsigned char>(c));
}

}  // namespace hostlink
