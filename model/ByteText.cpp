/*
 * Converts between bytes and hex text: digits and pairs are read into values, and EscapedText
 * turns any byte string into one printable line, using AppendHexByte for the \xHH form.
 */
#include "model/ByteText.h"

namespace model {

std::optional<std::uint8_t> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

std::optional<std::uint8_t> ReadHexPair(std::string_view text, std::size_t pos) {
    // Both digits must lie inside text, so a pair cut off at the end reads as nothing.
    if (pos + 1 >= text.size()) return std::nullopt;
    const auto high = HexDigitValue(text[pos]);
    const auto low = HexDigitValue(text[pos + 1]);
    if (!high || !low) return std::nullopt;
    return static_cast<std::uint8_t>(*high << 4 | *low);
}

std::string EscapedText(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 4);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            s += "\\r";
        } else if (c == '\n') {
            s += "\\n";
        } else if (c == '\\') {
            s += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            s += "\\x";
            AppendHexByte(s, byte);
        } else {
            s += c;
        }
    }
    return s;
}

}  // namespace model
