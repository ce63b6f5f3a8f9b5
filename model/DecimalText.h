#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace model {

// Number texts of calibration tables, read without the C library's locale: the decimal
// separator is always passed in, so the program's own locale never changes what a file means.

// text without the characters of code 32 or less at either end.
std::string_view StripBlanks(std::string_view text);

// The two numbers of a table row's value: the first is the longest run from the start made of
// ASCII digits, "." and ","; the second is everything after it. Both come stripped of blanks.
struct RowNumbers {
    std::string_view first;
    std::string_view second;
};
RowNumbers SplitRowValue(std::string_view value);

// A decimal number of ASCII digits with at most one decimalSeparator, and at least one digit.
// No sign, no exponent, no thousands separator and no blanks.
std::optional<double> ParseLocaleDecimal(std::string_view text, std::string_view decimalSeparator);

// An integer of ASCII digits with an optional sign, within the signed 32-bit range.
std::optional<std::int32_t> ParseInteger(std::string_view text);

}  // namespace model
