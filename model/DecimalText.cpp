/*
 * Reads the number texts of calibration table rows without any locale. StripBlanks trims control
 * characters and spaces, and SplitRowValue cuts a row value into its leading numeric run and the
 * rest. ParseLocaleDecimal and ParseInteger turn such texts into values through std::from_chars
 * and refuse any text that is not consumed in full.
 */
#include "model/DecimalText.h"

#include <charconv>
#include <string>

namespace model {

namespace {

bool IsBlank(char c) {
    // The cast makes bytes above 127, which are negative as a plain char, count as non-blank, so
    // UTF-8 text is kept.
    return static_cast<unsigned char>(c) <= 32;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string_view StripBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

RowNumbers SplitRowValue(std::string_view value) {
    value = StripBlanks(value);
    std::size_t run = 0;
    // The run accepts both '.' and ',' so either decimal separator stays in the first number: for
    // "12,5 l" first is "12,5" and second is "l".
    while (run < value.size() && (IsDigit(value[run]) || value[run] == '.' || value[run] == ','))
        ++run;
    return {value.substr(0, run), StripBlanks(value.substr(run))};
}

std::optional<double> ParseLocaleDecimal(std::string_view text, std::string_view decimalSeparator) {
    // Rewritten with "." so that from_chars, which never looks at a locale, can round it.
    std::string plain;
    plain.reserve(text.size());
    // Only the first occurrence of the separator is rewritten; a second one falls to the refusal
    // branch, so "1.2.3" with "." gives nothing.
    bool separatorSeen = false;
    bool digitSeen = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsDigit(text[i])) {
            plain += text[i];
            digitSeen = true;
            ++i;
        } else if (!separatorSeen && !decimalSeparator.empty() &&
                   text.substr(i).starts_with(decimalSeparator)) {
            plain += '.';
            separatorSeen = true;
            i += decimalSeparator.size();
        } else {
            return std::nullopt;
        }
    }
    // Empty text and a lone separator both end here.
    if (!digitSeen) return std::nullopt;
    double v = 0.0;
    const auto [end, ec] =
        std::from_chars(plain.data(), plain.data() + plain.size(), v, std::chars_format::fixed);
    // A value too large for a double makes ec result_out_of_range and is refused too.
    if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return v;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    // from_chars takes a "-" but no "+"; after either sign a digit must follow.
    const bool plus = text.starts_with('+');
    if (plus) text.remove_prefix(1);
    // After a "+" a following "-" is not skipped, so "+-5" fails the digit check below, and "-"
    // alone leaves digits empty.
    const std::string_view digits = !plus && text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || !IsDigit(digits.front())) return std::nullopt;
    std::int32_t v = 0;
    // Parsing starts at the "-" if there is one, so from_chars applies the sign; a value outside
    // the 32-bit range gives result_out_of_range and nothing.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace model
