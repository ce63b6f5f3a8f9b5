/*
 * Checks the number parsing behind table rows. ParseLocaleDecimal accepts digits with at most one
 * copy of the given decimal separator, which may be several bytes long or empty. SplitRowValue
 * cuts a row's value into its first number and the rest. ParseInteger reads an optionally signed
 * whole number that fits an int.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/DecimalText.h"

using namespace model;

namespace {

struct DecimalCase {
    const char* text;
    const char* separator;
    std::optional<double> value;
};

void PrintTo(const DecimalCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" with \"" << c.separator << '"';
}

class Decimal : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(Decimal, Converts) {
    const auto& c = GetParam();
    EXPECT_EQ(ParseLocaleDecimal(c.text, c.separator), c.value)
        << '"' << c.text << "\" with \"" << c.separator << '"';
}

// A separator may stand at either end ("12." and ".5"), and leading zeros are accepted. Any other
// character, a second separator or a lone separator gives nullopt. With an empty separator only
// plain digits pass, so "3.5" is refused and "35" is 35.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decimal,
    ::testing::Values(
        DecimalCase{"12.345", ".", 12.345}, DecimalCase{"12,345", ",", 12.345},
        DecimalCase{"12", ".", 12.0}, DecimalCase{"0.0082", ".", 0.0082},
        DecimalCase{"12.", ".", 12.0}, DecimalCase{".5", ".", 0.5}, DecimalCase{"007", ".", 7.0},
        // The other separator, a thousands separator, a sign, an exponent.
        DecimalCase{"12.345", ",", std::nullopt}, DecimalCase{"12,345", ".", std::nullopt},
        DecimalCase{"1,012.5", ".", std::nullopt}, DecimalCase{"1.2.3", ".", std::nullopt},
        DecimalCase{"-1.5", ".", std::nullopt}, DecimalCase{"+1.5", ".", std::nullopt},
        DecimalCase{"1e3", ".", std::nullopt}, DecimalCase{"", ".", std::nullopt},
        DecimalCase{".", ".", std::nullopt}, DecimalCase{"1 5", ".", std::nullopt},
        DecimalCase{";0.0082", ".", std::nullopt},
        // A separator of more than one byte, as some locales have.
        DecimalCase{"3\xD9\xAB"
                    "5",
                    "\xD9\xAB", 3.5},
        DecimalCase{"3.5", "", std::nullopt}, DecimalCase{"35", "", 35.0}));

// Leading blanks are skipped, and the first part is the run of digits, points and commas. The rest
// is trimmed of blanks on both sides, the trailing '\r' included. With no blank after the run, the
// rest starts right at ';'.
TEST(RowValue, SplitsAfterTheRunOfDigitsPointsAndCommas) {
    const auto a = SplitRowValue("  12.345 \t 0.0082 \r");
    EXPECT_EQ(a.first, "12.345");
    EXPECT_EQ(a.second, "0.0082");
    const auto b = SplitRowValue("12.345;0.0082");
    EXPECT_EQ(b.first, "12.345");
    EXPECT_EQ(b.second, ";0.0082");
    const auto c = SplitRowValue("1,012.5 3");
    EXPECT_EQ(c.first, "1,012.5");
    // A leading '-' is not part of the run, so the first part is empty and the whole trimmed text
    // becomes the rest.
    const auto d = SplitRowValue("-12 3");
    EXPECT_EQ(d.first, "");
    EXPECT_EQ(d.second, "-12 3");
    const auto e = SplitRowValue("12.345");
    EXPECT_EQ(e.second, "");
}

TEST(Integer, Converts) {
    EXPECT_EQ(ParseInteger("3000"), 3000);
    EXPECT_EQ(ParseInteger("+30"), 30);
    EXPECT_EQ(ParseInteger("-30"), -30);
    EXPECT_EQ(ParseInteger("0030"), 30);
    EXPECT_EQ(ParseInteger("2147483647"), 2147483647);
    // "2147483648" is one past the int maximum and is refused. So are a lone sign, two signs, a
    // fraction, a comma, inner blanks and trailing letters.
    for (const char* bad :
         {"", "+", "-", "2500.5", "25,0", "abc", "1 2", "+-1", "--1", "2147483648", "3000x"})
        EXPECT_EQ(ParseInteger(bad), std::nullopt) << bad;
}

}  // namespace
