/*
 * Checks the hex helpers and the sensor-id texts. Single digits and digit pairs are read in either
 * case, and a byte is written as two upper-case digits. Raw bytes are escaped so that a frame
 * prints on one line. A SensorId is eight bytes shown as sixteen upper-case digits.
 * ParseSensorIdHex takes exactly sixteen hex digits and nothing else, while ParseSensorId and
 * ParseSensorIdBytes never refuse a text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/ByteText.h"
#include "model/SensorIdText.h"

using namespace model;

namespace {

using namespace std::string_literals;

TEST(HexDigits, ValuesOfEitherCase) {
    const struct {
        char c;
        std::optional<std::uint8_t> value;
    } cases[] = {{'0', 0},           {'9', 9},  {'A', 10},           {'f', 15},
                 {'F', 15},          {'a', 10}, {'g', std::nullopt}, {' ', std::nullopt},
                 {'@', std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(HexDigitValue(c.c), c.value) << c.c;
}

TEST(HexDigits, PairsAndBytes) {
    // ReadHexPair reads the two characters starting at the given index; a non-hex character, or a
    // position that leaves fewer than two characters, gives nullopt.
    EXPECT_EQ(ReadHexPair("@0aF*", 1), 0x0A);
    EXPECT_EQ(ReadHexPair("@0aF*", 2), 0xAF);
    EXPECT_EQ(ReadHexPair("@0aF*", 3), std::nullopt);  // 'F*'
    EXPECT_EQ(ReadHexPair("0", 0), std::nullopt);      // one digit left
    EXPECT_EQ(ReadHexPair("00", 2), std::nullopt);     // past the end
    for (const auto& [byte, text] : {std::pair{0x00, "00"}, std::pair{0x0F, "0F"},
                                     std::pair{0xAB, "AB"}, std::pair{0xFF, "FF"}}) {
        std::string out = "x";
        AppendHexByte(out, static_cast<std::uint8_t>(byte));
        EXPECT_EQ(out, "x"s + text);
    }
}

TEST(HexDigits, EscapedTextKeepsALineOnOneLine) {
    EXPECT_EQ(EscapedText("@000C0033*\r"), "@000C0033*\\r");
    // Line ends, NUL and bytes above 0x7F become escapes with upper-case hex, and a literal
    // backslash is doubled so it cannot be mistaken for the start of an escape.
    EXPECT_EQ(EscapedText(std::string("a\n\0\xff\\", 5)), "a\\n\\x00\\xFF\\\\");
}

const SensorId Sample{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

TEST(SensorIdText, SixteenUpperCaseDigits) {
    EXPECT_EQ(FormatSensorId(Sample), "0123456789ABCDEF");
    EXPECT_EQ(FormatSensorId(SensorId{}), "0000000000000000");
}

TEST(SensorIdText, StrictFormTakesExactlySixteenHexDigits) {
    EXPECT_EQ(ParseSensorIdHex("0123456789abcdef"), Sample);
    EXPECT_EQ(ParseSensorIdHex("0123456789ABCDEF"), Sample);
    for (const std::string& bad : {"0123456789ABCDE"s, "0123456789ABCDEF0"s, "0123456789ABCDEG"s,
                                   "0123456789ABCDEF\n"s, " 123456789ABCDEF"s, ""s})
        EXPECT_EQ(ParseSensorIdHex(bad), std::nullopt) << bad;
}

// Sondrix.ini's form and the typed form never refuse a text; on sixteen hex digits all three
// forms agree.
TEST(SensorIdText, LenientFormsAgreeOnHexDigits) {
    EXPECT_EQ(ParseSensorId("0123456789abcdef"), Sample);
    EXPECT_EQ(ParseSensorIdBytes("0123456789abcdef"), Sample);
    EXPECT_EQ(ParseSensorId("01"), (SensorId{0x01, 0, 0, 0, 0, 0, 0, 0}));
    // A pair that is not hex gives a 0 byte but still takes its place, so "ZZ01" puts 01 in the
    // second byte. Digits past sixteen are ignored, and a short text leaves the remaining bytes
    // zero.
    EXPECT_EQ(ParseSensorId("ZZ01"), (SensorId{0x00, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ParseSensorId("0123456789ABCDEF99"), Sample);
    EXPECT_EQ(ParseSensorIdBytes("01"), (SensorId{0x01, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
