#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "hostlink/Encodings.h"

namespace {

std::string Encode(const std::function<void(std::string&)>& f) {
    std::string out;
    f(out);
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
        EncodingCase{"LongHuge", [](auto& o) { HexLongTenths(o, 1e20f); }, "7FFFFFFFFF"},
        EncodingCase{"LongHugeNegative", [](auto& o) { HexLongTenths(o, -1e20f); }, "8000000000"},
        EncodingCase{"LongInfinity", [](auto& o) { HexLongTenths(o, Inf); }, "7FFFFFFFFF"},
        EncodingCase{"LongNaN", [](auto& o) { HexLongTenths(o, NaN); }, "0000000000"},
        EncodingCase{"Id",
                     [](auto& o) {
                         HexId(o, {0x28, 0xFF, 0, 0, 1, 2, 3, 0xAB});
                     },
                     "28FF0000010203AB"},
        EncodingCase{"Text", [](auto& o) { HexText(o, "A0\xC0"); }, "4130C0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Truncate, ClampsIntoRange) {
    EXPECT_EQ(TruncateToInt32(-2.9), -2);
    EXPECT_EQ(TruncateToInt32(1e30), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(TruncateToUint32(4294967296.0), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(TruncateToUint32(-5.0), 0u);
    EXPECT_EQ(TruncateToUint32(std::nan("")), 0u);
}

}  // namespace
