#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/TankParams.h"

namespace hostlink {

// Reply encodings. Each appends its bytes to out as upper-case hex pairs; with out's capacity
// reserved, none of them allocates.

void HexByte(std::string& out, std::uint32_t v);          // the low 8 bits
void HexWord(std::string& out, std::uint32_t v);          // the low 16 bits, high byte first
void HexTenths(std::string& out, std::uint32_t v);        // v / 10 as word, v mod 10 as byte
void HexSignedTenths(std::string& out, std::int32_t v);   // sign byte, |v| / 10, |v| mod 10
void HexLongTenths(std::string& out, float x);            // 4-byte whole part, tenths digit
                                                          // (0 when the whole part is clamped)
void HexId(std::string& out, const model::SensorId& id);  // the 8 bytes, byte 0 first
void HexText(std::string& out, std::string_view text);    // one byte per character

// x truncated toward zero into the 32-bit range; NaN gives 0.
std::int32_t TruncateToInt32(double x);
// x truncated toward zero into 0..2^32-1; NaN gives 0.
std::uint32_t TruncateToUint32(double x);

}  // namespace hostlink
