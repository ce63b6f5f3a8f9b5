#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace config {

// An INI text held as its lines, so that a rewrite changes only the keys that are set.
//
// Syntax: a line whose first non-blank character is '[' opens a section named by the text up
// to the next ']' (or the line end). A line with '=' whose name part is not empty is a key;
// every other line (blank, ';' or '#' comment, anything else) is kept as it stands. Section
// and key names compare without regard to ASCII case; blanks (space, tab) around names and
// values are dropped. Line ends may be CR LF, LF or CR, and each line keeps its own.
//
// When a section name or a key repeats, the first one counts and later ones are kept as
// plain lines. Keys before the first section belong to no section and are never read.
//
// Values are raw bytes. A value that starts and ends with '"' is read without those quotes;
// Set adds them when a value would otherwise lose its leading or trailing blanks or its own
// quotes, so every value reads back as it was set.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string_view text);

    // The value of the key, or nothing when the section or the key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Replaces the key's value in place, or adds the key at the end of its section (before the
    // blank lines that close it), or adds the section at the end of the text. A value is cut
    // at its first line break, which would otherwise start a line of its own.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    // The whole text. New lines end like the first line of the original text, or with CR LF.
    std::string Text() const;

private:
    struct Line {
        std::string text;  // without its line end
        std::string eol;   // "\r\n", "\n", "\r", or empty for a last line without one
    };
    // Where a key stands: a line of the text, or an entry of the section's added keys.
    struct KeyPlace {
        bool added = false;
        std::size_t index = 0;       // into lines_ or into Section::added
        std::size_t valueBegin = 0;  // in the line's text
        std::size_t valueEnd = 0;
    };
    struct Section {
        std::string name;
        bool inText = false;          // found in the original text, not added by Set
        std::size_t insertAfter = 0;  // line after which added keys go
        std::unordered_map<std::string, KeyPlace> keys;  // by lower-case name
        std::vector<std::string> added;                  // whole "key=value" lines
    };

    Section& SectionFor(std::string_view name);
    static std::string Lower(std::string_view s);

    std::vector<Line> lines_;
    std::vector<Section> sections_;  // found ones in text order, then added ones
    std::unordered_map<std::string, std::size_t> sectionIndex_;  // by lower-case name
    std::string eol_ = "\r\n";
};

}  // namespace config
