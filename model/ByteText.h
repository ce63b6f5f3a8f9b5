#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace model {

// Bytes written as text: hexadecimal digits and pairs, and a byte string made printable on one
// line. The frames, Sondrix.ini's sensor IDs, the traffic monitor and the host tool all read and
// write them through these.

// The value of one hexadecimal digit, either case; nothing for any other character.
std::optional<std::uint8_t> HexDigitValue(char c);

// The byte written as the two hex digits at text[pos] and text[pos + 1], or nothing.
std::optional<std::uint8_t> ReadHexPair(std::string_view text, std::size_t pos);

// Appends the byte as two upper-case hexadecimal digits. Inline: every reply byte goes through
// it.
inline void AppendHexByte(std::string& out, std::uint8_t byte) {
    constexpr char Digits[] = "0123456789ABCDEF";
    out += Digits[byte >> 4];
    out += Digits[byte & 0x0F];
}

// The text on one line: CR as \r, LF as \n, a backslash as \\, other control and non-ASCII bytes
// as \xHH.
std::string EscapedText(std::string_view text);

}  // namespace model
