/*
 * Checks the hex encoders that append reply fields, using a table of known answers, the clamping
 * TruncateTo helpers, and a sweep showing that HexLongTenths's tenths byte stays a digit at every
 * float magnitude. Each encoder appends upper-case hex to the string it is given and keeps only
 * the low bits its field holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "hostlink/Encodings.h"

using namespace model;
using namespace hostlink;

namespace {

std::string Encode(const std::function<void(std::string&)>& f) {
    std::string out;
    f(out);
    // Starting from an empty string lets each case compare exactly what the encoder appended.
    return out;
}

struct EncodingCase {
    const char* name;
    std::function<void(std::string&)> encode;
    const char* expected;
    friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, KnownAnswers) {
    EXPECT_EQ(Encode(GetParam().encode), GetParam().expected);
}

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, Encodings,
    ::testing::Values(
        EncodingCase{"ByteLow8", [](auto& o) { HexByte(o, 0x1AB); }, "AB"},
        EncodingCase{"WordLow16", [](auto& o) { HexWord(o, 0x12345); }, "2345"},
        EncodingCase{"WordMinusOne", [](auto& o) { HexWord(o, 0xFFFFFFFFu); }, "FFFF"},
        EncodingCase{"Tenths30000", [](auto& o) { HexTenths(o, 30000); }, "0BB800"},
        EncodingCase{"Tenths255", [](auto& o) { HexTenths(o, 255); }, "001905"},
        EncodingCase{"SignedMinus253", [](auto& o) { HexSignedTenths(o, -253); }, "FF1903"},
        EncodingCase{"Signed253", [](auto& o) { HexSignedTenths(o, 253); }, "001903"},
        EncodingCase{"SignedLow8Only", [](auto& o) { HexSignedTenths(o, 2605); }, "000405"},
        EncodingCase{"SignedMostNegative",
                     [](auto& o) { HexSignedTenths(o, std::numeric_limits<int32_t>::min()); },
                     "FFCC08"},
        EncodingCase{"Long1234_56", [](auto& o) { HexLongTenths(o, 1234.56f); }, "000004D205"},
        EncodingCase{"LongMinus1_25", [](auto& o) { HexLongTenths(o, -1.25f); }, "FFFFFFFFFE"},
        EncodingCase{"LongZero", [](auto& o) { HexLongTenths(o, 0.0f); }, "0000000000"},
        // Past the 32-bit range the whole part is clamped and the tenths digit is 0.
        EncodingCase{"LongHuge", [](auto& o) { HexLongTenths(o, 1e20f); }, "7FFFFFFF00"},
        EncodingCase{"LongHugeNegative", [](auto& o) { HexLongTenths(o, -1e20f); }, "8000000000"},
        EncodingCase{"LongInfinity", [](auto& o) { HexLongTenths(o, Inf); }, "7FFFFFFF00"},
        EncodingCase{"LongMinusInfinity", [](auto& o) { HexLongTenths(o, -Inf); }, "8000000000"},
        EncodingCase{"LongFloatMax",
                     [](auto& o) { HexLongTenths(o, std::numeric_limits<float>::max()); },
                     "7FFFFFFF00"},
        EncodingCase{"LongMinusFloatMax",
                     [](auto& o) { HexLongTenths(o, -std::numeric_limits<float>::max()); },
                     "8000000000"},
        EncodingCase{"LongTwoToThe31", [](auto& o) { HexLongTenths(o, 2147483648.0f); },
                     "7FFFFFFF00"},
        EncodingCase{"LongLargestInRange", [](auto& o) { HexLongTenths(o, 2147483520.0f); },
                     "7FFFFF8000"},
        EncodingCase{"LongMinusTwoToThe31", [](auto& o) { HexLongTenths(o, -2147483648.0f); },
                     "8000000000"},
        EncodingCase{"LongBelowMinusTwoToThe31", [](auto& o) { HexLongTenths(o, -2147483904.0f); },
                     "8000000000"},
        EncodingCase{"LongLastWithAFraction", [](auto& o) { HexLongTenths(o, 8388607.5f); },
                     "007FFFFF05"},
        EncodingCase{"LongNaN", [](auto& o) { HexLongTenths(o, NaN); }, "0000000000"},
        EncodingCase{"Id",
                     [](auto& o) {
                         HexId(o, {0x28, 0xFF, 0, 0, 1, 2, 3, 0xAB});
                     },
                     "28FF0000010203AB"},
        EncodingCase{"Text", [](auto& o) { HexText(o, "A0\xC0"); }, "4130C0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Truncate, ClampsIntoRange) {
    // Truncation goes toward zero and clamps: 1e30 becomes INT32_MAX, 2^32 becomes UINT32_MAX, and
    // negatives and NaN become 0 in the unsigned form.
    EXPECT_EQ(TruncateToInt32(-2.9), -2);
    EXPECT_EQ(TruncateToInt32(1e30), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(TruncateToUint32(4294967296.0), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(TruncateToUint32(-5.0), 0u);
    EXPECT_EQ(TruncateToUint32(std::nan("")), 0u);
}

// Across every magnitude a float can have, the tenths byte is a tenths digit: 0 to 9, or for a
// negative value 0 or -1 to -9 as a byte (F7 to FF), never what a clamp cut off.
TEST(HexLongTenths, TenthsStayADigitAtEveryMagnitude) {
    for (int exponent = -3; exponent <= 38; ++exponent) {
        for (float mantissa : {1.0f, 1.23f, 3.99f, 9.87654f}) {
            for (float sign : {1.0f, -1.0f}) {
                // At exponent 38, 3.99e38 and 9.87654e38 exceed the largest float and become
                // infinity, which the clamp must also handle.
                const float x = sign * mantissa * std::pow(10.0f, static_cast<float>(exponent));
                std::string out;
                HexLongTenths(out, x);
                ASSERT_EQ(out.size(), 10u);
                // The tenths byte is the last two of the ten hex characters.
                const int tenths = std::stoi(out.substr(8), nullptr, 16);
                const bool digit = sign > 0 ? tenths <= 9 : (tenths == 0 || tenths >= 0xF7);
                EXPECT_TRUE(digit) << x << " gives " << out;
                // Past 2^31 the whole part is clamped, so the tenths must be 0 and not a digit
                // left over from the unclamped value.
                if (std::fabs(x) > 2147483648.0f) {
                    EXPECT_EQ(tenths, 0) << x << " gives " << out;
                }
            }
        }
    }
}

}  // namespace
