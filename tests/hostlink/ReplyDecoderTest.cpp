#include <gtest/gtest.h>

#include "hostlink/Codec.h"
#include "hostlink/ReplyDecoder.h"
#include "support/Frame.h"

namespace {

struct DecodeCase {
    const char* name;
    const char* body;
    const char* fields;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, FieldsInHumanUnits) {
    const DecodedReply d = DecodeReply(Frame(GetParam().body));
    ASSERT_TRUE(d.frame);
    EXPECT_TRUE(d.fcsOk);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(FormatFields(d.fields), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decode,
    ::testing::Values(
        DecodeCase{"Status", "@000C020007", "state=idle"},
        DecodeCase{"Busy", "@200C028403", "state=busy"},
        DecodeCase{"Version", "@02010A30303030303030303030", "version=\"0000000000\""},
        DecodeCase{"Level", "@0004040BB80500", "level=3000.5 mm"},
        DecodeCase{"Temperature", "@000604FF190303", "temperature=-25.3 °C, thermometers=3"},
        DecodeCase{"ThermometerAbsent", "@0007050400000090", "thermometer=4, fitted=no"},
        DecodeCase{"Densitometer", "@000A0501206C0400", "densitometer=1, density=8300.4 kg/m3"},
        DecodeCase{"Sensors", "@000D0C00C005DC020103E807D005DC",
                   "Hsens-scaled=192, Hadd=150.0 mm, thermometers=2, densitometers=1, "
                   "HT1=1000 mm, HT2=2000 mm, HP1=1500 mm"},
        DecodeCase{"NegativeCorrection", "@0003030DFFFF", "parameter=0x0D, Padd1=-0.1 kg/m3"},
        DecodeCase{"Id", "@000309892800000000000001", "parameter=0x89, IDP1=2800000000000001"},
        DecodeCase{"Layer", "@000E03073039", "layer=7, level=12345 mm"},
        DecodeCase{"Volume", "@001006000004D20500", "volume=1234.5 l"},
        DecodeCase{"NegativeMass", "@001106FFFFFFFFFE00", "mass=-1.2 kg"},
        DecodeCase{"Write", "@0183020100", "written=0x01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decode, BadFcsKeepsBothSums) {
    const DecodedReply d = DecodeReply("@000C02000737*\r");
    EXPECT_TRUE(d.frame);
    EXPECT_FALSE(d.fcsOk);
    EXPECT_EQ(d.expectedFcs, 0x36);
    EXPECT_EQ(d.receivedFcs, 0x37);
}

TEST(Decode, ShortDataIsMarked) {
    const DecodedReply d = DecodeReply(Frame("@0004020BB8"));
    EXPECT_TRUE(d.frame);
    EXPECT_FALSE(d.complete);
}

TEST(Decode, NotAFrame) {
    EXPECT_FALSE(DecodeReply("hello").frame);
}

}  // namespace
