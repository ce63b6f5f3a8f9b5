/*
 * Converts between a set of 256 unit numbers and text made of two-digit hex words and ranges.
 * ParseUnitSet splits on commas, spaces and tabs, reads each word through HexUnit as one unit or a
 * range, and fails the whole text on any bad word. FormatUnitSet writes runs of consecutive units
 * as ranges, in a form the parser reads back.
 */
#include "faults/FaultSettings.h"

#include <cctype>

namespace faults {

namespace {

std::optional<unsigned> HexUnit(std::string_view word) {
    // The "0x" prefix is dropped only when something follows it; a bare "0x" then fails on its
    // 'x'.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        word.remove_prefix(2);
    // At most two digits keep every value within 0..FF, the bitset's range.
    if (word.empty() || word.size() > 2) return std::nullopt;
    unsigned value = 0;
    for (const char c : word) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

}  // namespace

std::optional<std::bitset<256>> ParseUnitSet(std::string_view text) {
    std::bitset<256> units;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of(", \t", pos);
        const std::string_view word =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        // Repeated separators, as in "01,  02", give empty words that are skipped.
        if (word.empty()) continue;
        const std::size_t dash = word.find('-');
        const auto first = HexUnit(word.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : HexUnit(word.substr(dash + 1));
        // A reversed range "05-03" fails. "01-02-03" fails as well, since "02-03" is not one hex
        // unit.
        if (!first || !last || *last < *first) return std::nullopt;
        for (unsigned unit = *first; unit <= *last; ++unit)
            units.set(unit);
    }
    return units;
}

std::string FormatUnitSet(const std::bitset<256>& units) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    const auto hex = [](std::size_t unit) {
        return std::string{Digits[unit / 16], Digits[unit % 16]};
    };
    std::string text;
    for (std::size_t unit = 0; unit < units.size(); ++unit) {
        if (!units[unit]) continue;
        std::size_t last = unit;
        // Extends last over the run of set units: units 5, 6 and 255 give "05-06 FF".
        while (last + 1 < units.size() && units[last + 1])
            ++last;
        if (!text.empty()) text += ' ';
        text += hex(unit);
        if (last != unit) text += '-' + hex(last);
        unit = last;
    }
    return text;
}

}  // namespace faults
