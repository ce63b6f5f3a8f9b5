/*
 * Checks the request side of the host tool. BuildRequest turns a command and its words into a
 * request, and the encoded frame is compared with a literal. ParseUnits reads unit lists. Unescape
 * and EscapedText convert between escapes and bytes. Classify maps a reply to an exit status.
 */
#include <gtest/gtest.h>

#include "model/ByteText.h"
#include "tools/HostRequest.h"
#include "tools/HostSession.h"

using namespace model;
using namespace hosttool;

namespace {

struct BuildCase {
    const char* name;
    const char* command;
    int unit;
    std::vector<std::string> args;
    // A null frame means BuildRequest must give no request and a non-empty error.
    const char* frame;  // nullptr when the words must be refused
    friend void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }
};

class Build : public ::testing::TestWithParam<BuildCase> {};

TEST_P(Build, Frames) {
    const BuildCase& c = GetParam();
    const auto command = ParseCommand(c.command);
    // Every command in the table, including a code such as 0x0C, must be known to ParseCommand.
    ASSERT_TRUE(command.has_value());
    const BuiltRequest b = BuildRequest(*command, static_cast<std::uint8_t>(c.unit), c.args);
    if (!c.frame) {
        EXPECT_FALSE(b.request.has_value());
        EXPECT_FALSE(b.error.empty());
        return;
    }
    ASSERT_TRUE(b.request.has_value()) << b.error;
    // The encoded frame is compared whole, check digits included.
    EXPECT_EQ(EncodeRequest(*b.request), c.frame);
}

// Values may be hex with 0x or decimal, so 500 appears as 01F4 and -1 as FFFF. 70000 does not fit
// 16 bits and is refused. A 16-digit hex value is written whole, while 1234 for 0x81 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Build,
    ::testing::Values(
        BuildCase{"Status", "status", 0, {}, "@000C0033*\r"},
        BuildCase{"ByCode", "0x0C", 0, {}, "@000C0033*\r"},
        BuildCase{"StartupWrite", "write", 0, {"0x91", "0x0600"}, "@00830391060046*\r"},
        BuildCase{"WriteDecimal", "write", 1, {"0x01", "500"}, "@0183030101F43B*\r"},
        BuildCase{"WriteNegative", "write", 0, {"0x0D", "-1"}, "@0083030DFFFF3C*\r"},
        BuildCase{
            "WriteId", "write", 5, {"0x89", "28ff000001020304"}, "@0583098928FF00000102030448*\r"},
        BuildCase{"Param", "param", 0, {"0x91"}, "@000301914A*\r"},
        BuildCase{"MissingParam", "thermometer", 0, {}, nullptr},
        BuildCase{"ExtraWord", "level", 0, {"1"}, nullptr},
        BuildCase{"ShortId", "write", 0, {"0x81", "1234"}, nullptr},
        BuildCase{"ValueTooBig", "write", 0, {"0x01", "70000"}, nullptr},
        BuildCase{"ParamNotANumber", "param", 0, {"x"}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Units, ListsAndRanges) {
    EXPECT_EQ(ParseUnits("3"), (std::vector<std::uint8_t>{3}));
    // Ranges are inclusive and mix with single units, hex included. A descending range, an empty
    // item or a unit over 255 fails the whole list.
    EXPECT_EQ(ParseUnits("0-2,0x0F"), (std::vector<std::uint8_t>{0, 1, 2, 15}));
    EXPECT_FALSE(ParseUnits("2-1").has_value());
    EXPECT_FALSE(ParseUnits("1,,2").has_value());
    EXPECT_FALSE(ParseUnits("256").has_value());
}

TEST(Escapes, RoundTrip) {
    EXPECT_EQ(Unescape("@000C0033*\\r"), "@000C0033*\r");
    EXPECT_EQ(Unescape("\\x41\\\\"), "A\\");
    EXPECT_EQ(EscapedText("@*\r\x01"), "@*\\r\\x01");
}

// The good and bad-FCS replies differ only in their last check digit. A body without "*" and CR
// counts as garbled, not as a bad check.
TEST(Classify, ExitStatuses) {
    EXPECT_EQ(Classify(""), ExitNoReply);
    EXPECT_EQ(Classify("@000C02000736*\r"), ExitGood);
    EXPECT_EQ(Classify("@000C02000737*\r"), ExitBadFcs);
    EXPECT_EQ(Classify("@000C0284033E*\r"), ExitBusy);
    EXPECT_EQ(Classify("garbage"), ExitGarbled);
    EXPECT_EQ(Classify("@0004020BB8"), ExitGarbled);
}

}  // namespace
