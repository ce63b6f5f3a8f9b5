/*
 * Splits a text into lines, keeping each line's own end, and indexes sections and keys by
 * lower-cased name, recording each key's line and the byte range of its value. Get reads through
 * that index. Set edits a value range in place or appends a line to its section's added list. Text
 * rebuilds the file: the original lines in order, each section's added lines after its last
 * non-blank line, then sections new to the text. Only the first of repeated sections and keys
 * counts, and untouched lines come out byte for byte.
 */
#include "config/IniFile.h"

#include <utility>

#include "model/UnicodeText.h"

using namespace model;

namespace config {

namespace {

constexpr std::size_t None = static_cast<std::size_t>(-1);

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsQuoted(std::string_view v) {
    return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

std::string Unquote(std::string_view v) {
    if (IsQuoted(v)) v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// The form in which a value goes into a line, so that reading the line gives the value back.
std::string Encode(std::string_view value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    // Reading trims blanks and strips one pair of quotes. So a value with an outer blank gets
    // quotes, and a value already in quotes gets a second pair; both then read back as given.
    const bool quote =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || IsQuoted(value));
    if (!quote) return std::string(value);
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    out += value;
    out += '"';
    return out;
}

}  // namespace

// Only ASCII letters are folded, so names match regardless of ASCII case while other bytes must
// match exactly.
std::string IniFile::Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

IniFile::IniFile(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string_view::npos) {
            line.text = text.substr(pos);
            pos = text.size();
        } else {
            // CRLF, a lone CR or a lone LF each end a line. Each line keeps its own end, so Text
            // writes mixed endings back as they were.
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            const std::size_t eolLength = crlf ? 2 : 1;
            line.text = text.substr(pos, end - pos);
            line.eol = text.substr(end, eolLength);
            pos = end + eolLength;
        }
        lines_.push_back(std::move(line));
    }
    // Lines added by Set use the first line's end; when the first line has none, eol_ keeps its
    // initial value.
    if (!lines_.empty() && !lines_.front().eol.empty()) eol_ = lines_.front().eol;

    std::size_t current = None;  // section whose lines follow; None before the first one
                                 // and inside a repeated one
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view whole = lines_[i].text;
        // An editor may have put a UTF-8 byte-order mark before the first section.
        const std::size_t offset = (i == 0 && whole.starts_with(Utf8Bom)) ? Utf8Bom.size() : 0;
        const std::string_view body = whole.substr(offset);
        const std::string_view trimmed = Trim(body);
        // Blank lines do not move insertAfter, so added keys land before the blank lines that
        // separate sections.
        if (trimmed.empty()) continue;

        if (trimmed.front() == '[') {
            std::string_view name = trimmed.substr(1);
            name = Trim(name.substr(0, name.find(']')));
            const auto [it, isNew] = sectionIndex_.try_emplace(Lower(name), sections_.size());
            // With current None, the keys of a repeated section are never indexed.
            if (!isNew) {
                current = None;
                continue;
            }
            Section section;
            section.name = std::string(name);
            section.inText = true;
            section.insertAfter = i;
            sections_.push_back(std::move(section));
            current = sections_.size() - 1;
            continue;
        }
        if (current == None) continue;
        Section& section = sections_[current];
        // Any non-blank line of the section, comments included, moves the place where added keys
        // go.
        section.insertAfter = i;
        if (trimmed.front() == ';' || trimmed.front() == '#') continue;

        const std::size_t eq = body.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = Trim(body.substr(0, eq));
        if (key.empty()) continue;
        // Value bounds are offsets into the whole line, mark included, because Get and Set index
        // the stored text. In "  Key = v  " the value spans bytes 8 to 9.
        std::size_t valueBegin = offset + eq + 1;
        std::size_t valueEnd = whole.size();
        while (valueBegin < valueEnd && IsBlank(whole[valueBegin]))
            ++valueBegin;
        while (valueEnd > valueBegin && IsBlank(whole[valueEnd - 1]))
            --valueEnd;
        section.keys.try_emplace(Lower(key), KeyPlace{false, i, valueBegin, valueEnd});
    }
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const auto si = sectionIndex_.find(Lower(section));
    if (si == sectionIndex_.end()) return std::nullopt;
    const Section& s = sections_[si->second];
    const auto ki = s.keys.find(Lower(key));
    if (ki == s.keys.end()) return std::nullopt;
    const KeyPlace& place = ki->second;
    if (place.added) {
        const std::string& line = s.added[place.index];
        return Unquote(std::string_view(line).substr(line.find('=') + 1));
    }
    const std::string_view text = lines_[place.index].text;
    return Unquote(text.substr(place.valueBegin, place.valueEnd - place.valueBegin));
}

IniFile::Section& IniFile::SectionFor(std::string_view name) {
    // A section made here has inText false, so Text writes it, with its header, after all the
    // file's lines.
    const auto [it, isNew] = sectionIndex_.try_emplace(Lower(name), sections_.size());
    if (isNew) {
        Section section;
        section.name = std::string(name);
        sections_.push_back(std::move(section));
    }
    return sections_[it->second];
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    Section& s = SectionFor(section);
    const std::string encoded = Encode(value);
    const auto [it, isNew] = s.keys.try_emplace(Lower(key));
    KeyPlace& place = it->second;
    if (isNew) {
        place.added = true;
        place.index = s.added.size();
        s.added.push_back(std::string(key) + '=' + encoded);
        return;
    }
    if (place.added) {
        s.added[place.index] = std::string(key) + '=' + encoded;
        return;
    }
    std::string& text = lines_[place.index].text;
    // An unchanged value leaves the line as it was, trailing blanks included.
    if (text.compare(place.valueBegin, place.valueEnd - place.valueBegin, encoded) == 0) return;
    // The new value replaces everything up to the line's end, trailing blanks included; the line
    // end, held in eol, stays.
    text.replace(place.valueBegin, std::string::npos, encoded);
    place.valueEnd = place.valueBegin + encoded.size();
}

std::string IniFile::Text() const {
    std::vector<std::size_t> addedAfter(lines_.size(), None);
    std::size_t size = 0;
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        const Section& s = sections_[k];
        if (s.inText && !s.added.empty()) addedAfter[s.insertAfter] = k;
        // A header is counted for every section, though only sections not in the text get one; the
        // total only sizes the reservation.
        size += s.name.size() + 2 + eol_.size();
        for (const std::string& line : s.added)
            size += line.size() + eol_.size();
    }
    for (const Line& line : lines_)
        size += line.text.size() + line.eol.size();

    std::string out;
    out.reserve(size + eol_.size());
    bool open = false;  // the last line put has no line end yet
    // A line that follows a line without an end first gets eol_, so an added line never joins the
    // file's last line.
    const auto put = [&](std::string_view text, std::string_view eol) {
        if (open) out += eol_;
        out += text;
        out += eol;
        open = eol.empty();
    };
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        put(lines_[i].text, lines_[i].eol);
        if (addedAfter[i] == None) continue;
        for (const std::string& line : sections_[addedAfter[i]].added)
            put(line, eol_);
    }
    for (const Section& s : sections_) {
        if (s.inText) continue;
        put("[" + s.name + "]", eol_);
        for (const std::string& line : s.added)
            put(line, eol_);
    }
    return out;
}

}  // namespace config
