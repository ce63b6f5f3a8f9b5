#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace config {

// The forms in which Sondrix.ini is kept on the disk. A Windows editor saves "Unicode" as UTF-16
// with a byte-order mark, which the Windows profile functions read and write in that form; every
// other file is 8-bit text, taken byte for byte (a UTF-8 byte-order mark stays where it is, as
// part of the first line).
enum class IniEncoding { Bytes, Utf16Le, Utf16Be };

// A file's text: UTF-16 as UTF-8, 8-bit text unchanged.
struct IniText {
    IniEncoding encoding = IniEncoding::Bytes;
    std::string text;
};

// The text of bytes, or nothing when writing it back could not give the same bytes: UTF-16 with
// a lone surrogate or an odd byte at the end, and UTF-32 (whose mark starts like UTF-16's). Such
// a file is not read, and so must not be written over either.
std::optional<IniText> DecodeIni(std::string_view bytes);

// The bytes of a text in an encoding, with the encoding's byte-order mark; for UTF-16, a byte of
// text that is not part of valid UTF-8 becomes U+FFFD.
std::string EncodeIni(std::string_view text, IniEncoding encoding);

// The sensor texts (Version, Copyright) are held in the gauge's windows-1251, while a UTF-16 file
// holds characters: these convert between the two. A character that windows-1251 has no byte for
// becomes "?", as the Windows conversion makes it; every byte has a character, so a text of the
// gauge comes back unchanged.
std::string GaugeTextToUtf8(std::string_view cp1251);
std::string Utf8ToGaugeText(std::string_view utf8);

}  // namespace config
