/*
 * Converts between UTF-8 and UTF-16 held as bytes in either byte order. NextUtf8 decodes one
 * character and advances the caller's position; AppendUtf8 and AppendUnit encode one character or
 * unit. Invalid input never stops a conversion: each bad sequence becomes ReplacementCharacter.
 * Utf16ToUtf8 can report through exact whether any replacement was made.
 */
#include "model/UnicodeText.h"

namespace model {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Writes one 16-bit unit as two bytes, high byte first when bigEndian is set.
void AppendUnit(std::string& out, char32_t unit, bool bigEndian) {
    const auto high = static_cast<char>((unit >> 8) & 0xFF);
    const auto low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

}  // namespace

// The number of bytes is chosen by range: for example, U+00E9 is below 0x800 and gives the two
// bytes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Requires pos < text.size(). On any bad sequence it advances only one byte, so the bytes that
// follow are tried again as lead bytes.
char32_t NextUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++pos;
        return ReplacementCharacter;
    }
    // A sequence cut off by the end of the text is rejected before any byte past the end is read.
    if (text.size() - pos < length) {
        ++pos;
        return ReplacementCharacter;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        if (!IsContinuation(b)) {
            ++pos;
            return ReplacementCharacter;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return ReplacementCharacter;
    }
    pos += length;
    return c;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, bool* exact) {
    std::string out;
    out.reserve(bytes.size() / 2);
    bool clean = true;
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto b0 = static_cast<unsigned char>(bytes[at]);
        const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
        // Both bytes are read only while i + 1 < size, which the loop condition guarantees.
        return bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0;
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        char32_t c = unit(i);
        i += 2;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // When the next unit is no low surrogate, it is not consumed and is decoded on its own
            // in the next turn.
            const char32_t low = i + 1 < bytes.size() ? unit(i) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                c = ReplacementCharacter;
                clean = false;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = ReplacementCharacter;
            clean = false;
        }
        AppendUtf8(out, c);
    }
    // An odd trailing byte cannot form a unit, so it becomes one replacement character.
    if (i < bytes.size()) {
        AppendUtf8(out, ReplacementCharacter);
        clean = false;
    }
    if (exact) *exact = clean;
    return out;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(2 * text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Invalid UTF-8 arrives here already as ReplacementCharacter, which fits in one unit.
        const char32_t c = NextUtf8(text, pos);
        if (c < 0x10000) {
            AppendUnit(out, c, bigEndian);
        } else {
            // Reverses the pairing: 0x1F600 splits into D83D and DE00.
            AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
            AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
        }
    }
    return out;
}

}  // namespace model
