/*
 * Reads one HTML help page into memory and pulls out its example tables, preformatted blocks and
 * written frames with plain string searches. The constructor loads the file and runs ReadTables.
 * ReadTables walks each table of class examples, takes the Запрос and Ответ columns from header
 * rows, and turns each later row into an ExampleRow with its page line. PlainText gives the text a
 * test compares. Reading stops at the first error, which stays in error_ beside the tables
 * finished before it.
 */
#include "HtmlExamples.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// The element that starts at pos ("<name ...>...</name>"), split into its opening tag and its
// content; nothing when it is not closed.
struct Element {
    std::string_view tag;      // "<name attributes>"
    std::string_view content;  // between the tags
    std::size_t end = 0;       // just after the closing tag
};

// The first '>' after pos ends the opening tag, and the first closing tag after that ends the
// element, so an element nested in one of the same name ends at the inner closing tag.
std::optional<Element> ElementAt(std::string_view page, std::size_t pos, std::string_view name) {
    const std::size_t tagEnd = page.find('>', pos);
    if (tagEnd == std::string_view::npos) return std::nullopt;
    const std::string closing = "</" + std::string(name) + ">";
    const std::size_t close = page.find(closing, tagEnd);
    if (close == std::string_view::npos) return std::nullopt;
    return Element{page.substr(pos, tagEnd + 1 - pos), page.substr(tagEnd + 1, close - tagEnd - 1),
                   close + closing.size()};
}

// Every element of that name inside text, in order. "<td" does not also find "<tdx": the
// name must be followed by ">" or a blank.
std::vector<std::pair<std::size_t, Element>> Elements(std::string_view text,
                                                      std::string_view name) {
    std::vector<std::pair<std::size_t, Element>> found;
    const std::string opening = "<" + std::string(name);
    std::size_t pos = 0;
    while ((pos = text.find(opening, pos)) != std::string_view::npos) {
        // next is '\0' when the name ends the text, which rejects the match. For example, in
        // "<tdx>" next is 'x', so the search skips past "<td" and goes on.
        const char next = pos + opening.size() < text.size() ? text[pos + opening.size()] : '\0';
        if (next != '>' && next != ' ' && next != '\n') {
            pos += opening.size();
            continue;
        }
        const auto element = ElementAt(text, pos, name);
        // An unclosed element stops the search, so later elements of that name are not returned;
        // resuming after the closing tag keeps nested ones from being reported.
        if (!element) break;
        found.emplace_back(pos, *element);
        pos = element->end;
    }
    return found;
}

// Matches only name="..." preceded by a space, returning the raw value up to the next quote with
// no entity decoding. A missing attribute or an unterminated value gives nothing.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + key.size();
    const std::size_t end = tag.find('"', begin);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(tag.substr(begin, end - begin));
}

// The class value is split at whitespace and compared word by word, so "examples wide" has class
// examples but "examples-wide" does not.
bool HasClass(std::string_view tag, std::string_view name) {
    const auto classes = Attribute(tag, "class");
    if (!classes) return false;
    std::istringstream words(*classes);
    std::string word;
    while (words >> word) {
        if (word == name) return true;
    }
    return false;
}

// Only the first <code> in a cell counts. A cell without one gives nothing, which ReadTables takes
// as a text row for a request and as expected silence for a reply.
std::optional<std::string> CodeIn(std::string_view cell) {
    const auto codes = Elements(cell, "code");
    if (codes.empty()) return std::nullopt;
    return HtmlExamples::PlainText(codes.front().second.content);
}

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

HtmlExamples::HtmlExamples(const std::string& path) {
    // Binary mode keeps CR LF as they stand, so LineAt counts lines by LF alone.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error_ = "cannot read " + path;
        return;
    }
    std::ostringstream text;
    text << file.rdbuf();
    page_ = text.str();
    ReadTables();
}

int HtmlExamples::LineAt(std::size_t pos) const {
    return 1 + static_cast<int>(std::count(page_.begin(), page_.begin() + pos, '\n'));
}

void HtmlExamples::ReadTables() {
    for (const auto& [tablePos, table] : Elements(page_, "table")) {
        if (!HasClass(table.tag, "examples")) continue;
        ExampleTable examples;
        examples.line = LineAt(tablePos);
        examples.independentRows = Attribute(table.tag, "data-rows") == "independent";
        // table.content starts right after the opening tag, so adding a row's position within the
        // content gives its position in page_ for LineAt.
        const std::size_t contentPos = tablePos + table.tag.size();
        int requestColumn = -1;
        int replyColumn = -1;
        for (const auto& [rowPos, row] : Elements(table.content, "tr")) {
            const auto headers = Elements(row.content, "th");
            // Any row with a <th> is a header row. The column indices count its cells, and a later
            // header row can move the columns.
            if (!headers.empty()) {
                for (std::size_t i = 0; i < headers.size(); ++i) {
                    const std::string name = PlainText(headers[i].second.content);
                    if (name == "Запрос") requestColumn = static_cast<int>(i);
                    if (name == "Ответ") replyColumn = static_cast<int>(i);
                }
                continue;
            }
            const int line = LineAt(contentPos + rowPos);
            const auto cells = Elements(row.content, "td");
            if (requestColumn < 0 || replyColumn < 0) {
                // Returning here drops this table and all later ones; tables already pushed stay.
                error_ = "line " + std::to_string(line) + ": no columns Запрос and Ответ";
                return;
            }
            if (cells.size() <= static_cast<std::size_t>(std::max(requestColumn, replyColumn))) {
                error_ = "line " + std::to_string(line) + ": too few cells";
                return;
            }
            const auto request = CodeIn(cells[requestColumn].second.content);
            if (!request) continue;
            ExampleRow example;
            example.line = line;
            example.request = *request;
            example.reply = CodeIn(cells[replyColumn].second.content);
            if (const auto after = Attribute(row.tag, "data-after-ms"))
                example.afterMs = std::stoi(*after);
            examples.rows.push_back(std::move(example));
        }
        tables_.push_back(std::move(examples));
    }
}

std::optional<std::string> HtmlExamples::Preformatted(std::string_view className) const {
    for (const auto& [pos, pre] : Elements(page_, "pre")) {
        if (HasClass(pre.tag, className)) return PlainText(pre.content);
    }
    return std::nullopt;
}

std::vector<std::string> HtmlExamples::Frames() const {
    std::vector<std::string> frames;
    // All <code> frames come before all <pre> frames, not in page order.
    for (const char* name : {"code", "pre"}) {
        for (const auto& [pos, element] : Elements(page_, name)) {
            if (HasClass(element.tag, "bad")) continue;
            const std::string text = PlainText(element.content);
            for (std::size_t at = text.find('@'); at != std::string::npos;
                 at = text.find('@', at + 1)) {
                // A frame is '@', a run of hex digits and '*', kept with the '*' but without the
                // CR; "@000C0033*\r" gives "@000C0033*". An '@' whose hex run does not end at '*'
                // is skipped.
                std::size_t end = at + 1;
                while (end < text.size() && IsHex(text[end]))
                    ++end;
                if (end < text.size() && text[end] == '*')
                    frames.push_back(text.substr(at, end + 1 - at));
            }
        }
    }
    return frames;
}

std::string HtmlExamples::PlainText(std::string_view html) {
    std::string text;
    bool inTag = false;
    // Everything from '<' through the next '>' is dropped, so a bare '<' in the text also removes
    // what follows it up to a '>'.
    for (char c : html) {
        if (c == '<') inTag = true;
        if (!inTag) text += c;
        if (c == '>') inTag = false;
    }
    // &amp; comes last, so "&amp;lt;" ends as "&lt;" rather than "<". The search resumes after the
    // inserted text, so a replacement is never scanned again.
    const std::pair<const char*, const char*> replacements[] = {{"&lt;", "<"},    {"&gt;", ">"},
                                                                {"&quot;", "\""}, {"\\r", "\r"},
                                                                {"\\n", "\n"},    {"&amp;", "&"}};
    for (const auto& [from, to] : replacements) {
        const std::string_view f = from;
        for (std::size_t at = text.find(f); at != std::string::npos;
             at = text.find(f, at + std::string_view(to).size())) {
            text.replace(at, f.size(), to);
        }
    }
    return text;
}
