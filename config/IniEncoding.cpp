/*
 * Turns the file's bytes into text and back, and converts the two gauge texts between windows-1251
 * and UTF-8. DecodeIni picks the form from the leading byte-order mark and records it in IniText.
 * EncodeIni puts that same mark and form back, so a file that is read and then written keeps its
 * encoding. Both gauge conversions use the one 128-entry table for bytes 0x80 to 0xFF; lower bytes
 * pass through as themselves.
 */
#include "config/IniEncoding.h"

#include <array>

#include "model/UnicodeText.h"

using namespace model;

namespace config {

namespace {

// The characters of windows-1251 bytes 0x80 to 0xFF. 0x98 has none of its own and stands for
// U+0098, as Windows converts it, so that every byte survives a round trip.
constexpr std::array<char16_t, 128> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  //
};

std::optional<IniText> DecodeUtf16(std::string_view body, IniEncoding encoding) {
    bool exact = false;
    std::string text = Utf16ToUtf8(body, encoding == IniEncoding::Utf16Be, &exact);
    // Utf16ToUtf8 clears exact when its text would not convert back to the same bytes. Returning
    // nothing then makes the caller refuse the file rather than rewrite it with changed bytes.
    if (!exact) return std::nullopt;
    return IniText{encoding, std::move(text)};
}

}  // namespace

std::optional<IniText> DecodeIni(std::string_view bytes) {
    // UTF-32 is tested first because its little-endian mark begins with the UTF-16 little-endian
    // mark. Tested later, a UTF-32 file would be taken for UTF-16.
    if (bytes.starts_with(Utf32LeBom) || bytes.starts_with(Utf32BeBom)) return std::nullopt;
    if (bytes.starts_with(Utf16LeBom))
        return DecodeUtf16(bytes.substr(Utf16LeBom.size()), IniEncoding::Utf16Le);
    if (bytes.starts_with(Utf16BeBom))
        return DecodeUtf16(bytes.substr(Utf16BeBom.size()), IniEncoding::Utf16Be);
    // Without a UTF-16 mark, even with a UTF-8 mark, the bytes are kept as they are, mark and all.
    return IniText{IniEncoding::Bytes, std::string(bytes)};
}

std::string EncodeIni(std::string_view text, IniEncoding encoding) {
    switch (encoding) {
        case IniEncoding::Utf16Le:
            return std::string(Utf16LeBom) + Utf8ToUtf16(text, false);
        case IniEncoding::Utf16Be:
            return std::string(Utf16BeBom) + Utf8ToUtf16(text, true);
        case IniEncoding::Bytes:
            break;
    }
    return std::string(text);
}

std::string GaugeTextToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(2 * cp1251.size());
    for (const char c : cp1251) {
        const auto b = static_cast<unsigned char>(c);
        // A high byte indexes the table from 0x80: byte 0xC5 reads Cp1251High[0x45].
        AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{Cp1251High[b - 0x80]});
    }
    return out;
}

std::string Utf8ToGaugeText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = NextUtf8(utf8, pos);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        char byte = '?';
        // A linear search of the table where the first matching entry gives the byte; a character
        // found nowhere stays '?'.
        for (std::size_t k = 0; k < Cp1251High.size(); ++k) {
            if (Cp1251High[k] == c) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += byte;
    }
    return out;
}

}  // namespace config
