/*
 * Turns text bytes into lines: SplitEncoded removes a byte-order mark and converts UTF-16 to
 * UTF-8, and SplitLines then cuts at CR LF, LF or CR. ReadTextLines adds a byte limit through
 * ReadBoundedFile and a line limit through SplitLines. FindEntry then looks up "name=value" lines
 * in the result.
 */
#include "model/TextLines.h"

#include <limits>
#include <utility>

#include "model/BoundedFile.h"
#include "model/UnicodeText.h"

namespace model {

namespace {

// The lines of text, or nothing once there would be more than maxLines.
std::optional<std::vector<std::string>> SplitLines(std::string_view text, std::size_t maxLines) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        // The check comes before the push, so exactly maxLines lines pass and the next one refuses
        // the whole text.
        if (lines.size() == maxLines) return std::nullopt;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF counts as one line end: "a\r\nb" gives {"a", "b"}, while "a\n\n" gives {"a", ""}.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A final line without a line end is still kept, and it counts toward the limit.
    if (start < text.size()) {
        if (lines.size() == maxLines) return std::nullopt;
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

std::optional<std::vector<std::string>> SplitEncoded(std::string_view bytes, std::size_t maxLines) {
    // The UTF-8 mark is checked first, and text without any mark is split byte for byte.
    if (bytes.starts_with(Utf8Bom)) return SplitLines(bytes.substr(Utf8Bom.size()), maxLines);
    if (bytes.starts_with(Utf16LeBom))
        return SplitLines(Utf16ToUtf8(bytes.substr(Utf16LeBom.size()), false), maxLines);
    if (bytes.starts_with(Utf16BeBom))
        return SplitLines(Utf16ToUtf8(bytes.substr(Utf16BeBom.size()), true), maxLines);
    return SplitLines(bytes, maxLines);
}

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view bytes) {
    // The line count can never reach SIZE_MAX, so the split always yields a value here.
    return *SplitEncoded(bytes, std::numeric_limits<std::size_t>::max());
}

std::size_t CountLines(std::string_view text) {
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        ++count;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Counts the same way SplitLines cuts, so the result equals the size of the split text.
    return start < text.size() ? count + 1 : count;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
    if (path.empty()) return false;
    BoundedRead file = ReadBoundedFile(path, MaxCalTableBytes);
    if (file.outcome != BoundedRead::Outcome::Ok) return false;
    auto split = SplitEncoded(file.bytes, MaxCalTableLines);
    if (!split) return false;
    // Lines is replaced only after both limits pass, which is why a failure leaves it untouched.
    lines = std::move(*split);
    return true;
}

std::optional<std::string_view> FindEntry(const std::vector<std::string>& lines,
                                          std::string_view name) {
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The name includes blanks, so the line "table = x" has the name "table " and does not
        // match "table".
        if (EqualIgnoringAsciiCase(std::string_view(line).substr(0, eq), name)) {
            return std::string_view(line).substr(eq + 1);
        }
    }
    return std::nullopt;
}

}  // namespace model
