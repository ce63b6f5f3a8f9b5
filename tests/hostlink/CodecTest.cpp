/*
 * Pins the frame codec with known answers: ComputeFcs and FinishReply on fixed frames, a table of
 * texts that ParseRequest must accept or refuse along with the fields it must return, and
 * ParseRequestDetailed's status and both FCS values for a bad check. An accepted frame is "@",
 * then unit, command and data length as hex pairs, then length pairs of data, the FCS pair and
 * "*". A carriage return may follow the "*", and anything after the first frame is ignored.
 */
#include <gtest/gtest.h>

#include "hostlink/Codec.h"

using namespace model;
using namespace hostlink;

namespace {

TEST(Fcs, WorkedExamples) {
    EXPECT_EQ(ComputeFcs("@00830391060046*\r", 13), 0x46);
    // The FCS is the XOR of the first n characters: "@000C" runs 0x40^0x30^0x30^0x30^0x43 = 0x33,
    // and "020007" then brings it to 0x36.
    EXPECT_EQ(ComputeFcs("@000C020007", 11), 0x36);
    // A count of zero or below covers no character and gives 0.
    EXPECT_EQ(ComputeFcs("@000C020007", 0), 0);
    EXPECT_EQ(ComputeFcs("@000C020007", -3), 0);
    // Positions past the end count as 0.
    EXPECT_EQ(ComputeFcs("@", 50), '@');
}

TEST(FinishReply, AddsFcsStarAndCarriageReturn) {
    std::string body = "@000C020007";
    FinishReply(body);
    // FinishReply appends the FCS of the whole body as two upper-case digits, "36" here, then "*"
    // and "\r".
    EXPECT_EQ(body, "@000C02000736*\r");
}

struct ParseCase {
    const char* name;
    std::string text;
    bool accepted;
    int unit = 0, command = 0, length = 0;
    const char* data = "";
    // PrintTo makes gtest name a failing case instead of dumping its bytes.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, KnownAnswers) {
    const ParseCase& c = GetParam();
    const auto r = ParseRequest(c.text);
    ASSERT_EQ(r.has_value(), c.accepted);
    // A refused case carries no fields, so there is nothing more to compare.
    if (!r) return;
    EXPECT_EQ(r->unit, c.unit);
    EXPECT_EQ(r->command, c.command);
    EXPECT_EQ(r->length, c.length);
    EXPECT_EQ(r->data, c.data);
}

// The length field counts data bytes of two characters each: "03" in the start-up request takes
// the six characters "910600", while "FF" calls for 510 characters that its frame does not have.
INSTANTIATE_TEST_SUITE_P(
    Cases, Parse,
    ::testing::Values(
        ParseCase{"StartupRequest", "@00830391060046*\r", true, 0x00, 0x83, 3, "910600"},
        ParseCase{"TrailingCharacters", "@00830391060046*\rXYZ@@", true, 0x00, 0x83, 3, "910600"},
        ParseCase{"NothingAfterStar", "@00830391060046*", true, 0x00, 0x83, 3, "910600"},
        ParseCase{"WrongFcs", "@00830391060047*\r", false},
        ParseCase{"LeadingBlank", " @00830391060046*\r", false},
        ParseCase{"LeadingCarriageReturn", "\r@00830391060046*\r", false},
        ParseCase{"Empty", "", false},
        // Lower-case digits count as sent, lower case included, in the XOR.
        ParseCase{"LowerCase", "@0a0c0042*\r", true, 0x0A, 0x0C, 0, ""},
        ParseCase{"LengthZero", "@000C0033*\r", true, 0x00, 0x0C, 0, ""},
        // Without its "*" this frame's extra characters cancel out in the XOR.
        ParseCase{"NoStar", "@000C0033", false},
        ParseCase{"NoStarCarriageReturn", "@000C0033\r", false},
        ParseCase{"StarMisplaced", "@000C00330*\r", false},
        ParseCase{"TruncatedHeader", "@00", false}, ParseCase{"NonHexUnit", "@G00C0044*\r", false},
        ParseCase{"NonHexLength", "@000C0G44*\r", false},
        ParseCase{"LengthBeyondText", "@000CFF00*\r", false},
        // Data digits travel as received; only the header fields must be hex pairs.
        ParseCase{"DataAsReceived", "@000301ZZ42*\r", true, 0x00, 0x03, 1, "ZZ"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Parse, NonHexFcsField) {
    // Whatever X comes to, a FCS field of non-hex characters is no request.
    EXPECT_FALSE(ParseRequest("@000C00zz*\r").has_value());
}

TEST(Parse, DetailsOfABadFcs) {
    const ParseResult r = ParseRequestDetailed("@00830391060047*\r");
    EXPECT_EQ(r.status, ParseStatus::BadFcs);
    EXPECT_EQ(r.expectedFcs, 0x46);
    EXPECT_EQ(r.receivedFcs, 0x47);
    // Text that is no frame at all reports NotARequest, not BadFcs.
    EXPECT_EQ(ParseRequestDetailed("xyz").status, ParseStatus::NotARequest);
}

TEST(Parse, OnlyTheFirstRequestCounts) {
    const auto r = ParseRequest("@000C0033*\r@010C0032*\r");
    ASSERT_TRUE(r.has_value());
    // The second frame, for unit 01, is never looked at; only the first frame's unit 0 comes back.
    EXPECT_EQ(r->unit, 0);
}

}  // namespace
