#pragma once

#include <string>
#include <string_view>

namespace model {

// Conversions between UTF-8 and UTF-16 for the text files the program reads and writes. UTF-16
// is taken without its byte-order mark; the caller reads and writes the mark.

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// The byte-order marks a text file may start with. A UTF-32 one is told apart from UTF-16 by
// its two zero bytes, so it is to be checked first.
inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view Utf16LeBom = "\xFF\xFE";
inline constexpr std::string_view Utf16BeBom = "\xFE\xFF";
inline constexpr std::string_view Utf32LeBom{"\xFF\xFE\0\0", 4};
inline constexpr std::string_view Utf32BeBom{"\0\0\xFE\xFF", 4};

// Appends code point c to out as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The code point of the UTF-8 sequence that starts at text[pos], moving pos past it. A byte that
// does not start a valid, shortest sequence gives ReplacementCharacter and moves pos by one byte.
char32_t NextUtf8(std::string_view text, std::size_t& pos);

// UTF-16 bytes as UTF-8. A lone surrogate and an odd byte at the end become ReplacementCharacter,
// so that nothing is read past the end; exact, when given, tells whether none did, that is whether
// Utf8ToUtf16 gives the bytes back unchanged.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, bool* exact = nullptr);

// UTF-8 text as UTF-16 bytes; a byte that is not part of a valid sequence becomes
// ReplacementCharacter.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian);

}  // namespace model
