#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// Plain text files as lists of lines, the way calibration tables are kept.
//
// A UTF-8 byte-order mark is dropped and UTF-16 (either byte order, told by its mark) becomes
// UTF-8; text without a mark is kept byte for byte, as written in the system's 8-bit code page.
// Lines end at CR LF, LF or CR; a final line needs no line end, and a line end at the very end
// of the text does not start another, empty line.

// A calibration table needs a row per centimetre: a few thousand rows for the tallest tank. A
// file far beyond these limits is no table; it is refused rather than held in memory for every
// lookup.
inline constexpr std::size_t MaxCalTableBytes = 4 * 1024 * 1024;
inline constexpr std::size_t MaxCalTableLines = 100'000;

// The lines of an encoded text.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// The number of lines of a text (taken as it is, without looking for a mark).
std::size_t CountLines(std::string_view text);

// Reads the file at path (the file system's bytes, used unchanged) into lines. Returns false,
// leaving lines untouched, when the name is empty or the file cannot be opened or read, or is
// not a regular file (a folder, FIFO or device), or holds more than MaxCalTableBytes bytes or
// MaxCalTableLines lines. Nothing here waits for a writer or reads without end.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// The value of the first line whose name equals name, ignoring the case of ASCII letters. A
// name is the text before the first "=", blanks included; a line without "=" has none.
std::optional<std::string_view> FindEntry(const std::vector<std::string>& lines,
                                          std::string_view name);

}  // namespace model
