#include <functional>

#include "DispatcherFixture.h"
#include "hostlink/Responders.h"

using namespace model;
using namespace hostlink;

namespace {

// One row of the table; a case with no setup sends its request against the fixture's state as it
// stands.
struct ReadCase {
    const char* name;
    std::function<void(SystemState&)> setup;
    std::string request;  // body; the fixture completes it with its FCS
    // The expected reply: a whole frame as the worked examples give it, or a body that the test
    // completes with its FCS; nullptr for silence.
    const char* reply;
    // Lets gtest name a failing row by its name instead of dumping its fields.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ReadResponses : public DispatcherFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadResponses, KnownAnswers) {
    const ReadCase& c = GetParam();
    if (c.setup) c.setup(state);
    const auto reply = Send(Frame(c.request));
    // A null expected reply means the dispatcher must stay silent; the streamed *reply is only
    // evaluated when the check fails, that is when a reply does exist.
    if (!c.reply) {
        EXPECT_FALSE(reply.has_value()) << *reply;
    } else {
        ASSERT_TRUE(reply.has_value());
        const std::string want = c.reply;
        // A wanted reply that already ends in '\r' is a whole frame with its FCS written out, so
        // the test pins the FCS itself; any other is a body to which Frame adds the FCS, '*' and
        // '\r'.
        EXPECT_EQ(*reply, want.ends_with('\r') ? want : Frame(want));
    }
}

void Nothing(SystemState&) {}

// Builds n copies of "30", the hex of the ASCII digit '0', so Tens(10) is the hex form of the
// ten-character version "0000000000".
std::string Tens(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "30";
    return s;
}

// Length byte 0A, ten ASCII zeros as hex, then the FCS written out in full.
const std::string VersionReply = "@02010A" + Tens(10) + "32*\r";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadResponses,
    ::testing::Values(
        ReadCase{"Version", [](SystemState& s) { s.Measured[2].Version = "0000000000"; }, "@020100",
                 VersionReply.c_str()},
        ReadCase{"CopyrightFromMeasured",
                 [](SystemState& s) {
                     s.Measured[0].Copyright = "AB";
                     s.Tanks[0].Copyright = "XY";
                 },
                 "@000200", "@0002024142"},
        ReadCase{"AverageTemperature",
                 [](SystemState& s) {
                     s.Measured[0].T = -253;
                     s.Tanks[0].NumDT = 3;
                 },
                 "@000600", "@000604FF190303"},
        ReadCase{"ThermometerNotFitted", [](SystemState& s) { s.Measured[0].NumDT = 3; },
                 "@00070104", "@0007050400000090"},
        ReadCase{"ThermometerFitted",
                 [](SystemState& s) {
                     // Thermometers are numbered from 1: request number 03 reads Tn[2]. The
                     // numbers 00 and 09 get no reply at all, while densitometer temperatures
                     // below are numbered from 00.
                     s.Measured[0].NumDT = 3;
                     s.Measured[0].Tn[2] = -15;
                 },
                 "@00070103", "@00070503FF010500"},
        ReadCase{"ThermometerZero", Nothing, "@00070100", nullptr},
        ReadCase{"ThermometerNine", Nothing, "@00070109", nullptr},
        ReadCase{"DensitometerNotFitted", [](SystemState& s) { s.Measured[0].NumDP = 1; },
                 "@000A0102", "@000A0502000000B0"},
        ReadCase{"DensitometerTemperatureFirst", [](SystemState& s) { s.Measured[0].TPn[0] = 123; },
                 "@000F0100", "@000F0500000C0300"},
        ReadCase{"DensitometerTemperatureThree", Nothing, "@000F0103", nullptr},
        ReadCase{"Parameter0C", Nothing, "@0003010C", nullptr},
        ReadCase{"Parameter00", Nothing, "@00030100", nullptr},
        ReadCase{"Parameter8C", Nothing, "@0003018C", nullptr},
        ReadCase{"ProductLevel", [](SystemState& s) { s.Measured[0].Hoil = 30000; }, "@000400",
                 "@0004040BB8000048*\r"},
        ReadCase{"SensorConfigurationEmpty", Nothing, "@000D00", "@000D06000000000000"},
        ReadCase{"SensorConfiguration",
                 [](SystemState& s) {
                     // Expected data byte by byte: C0 (ScaledSensorHeight(30000) = 192), 05DC
                     // (Hadd 1500), 02 and 01 (NumDT and NumDP), 03E8 and 07D0 (HT 1000 and 2000),
                     // then 05DC (HP 1500).
                     auto& t = s.Measured[0];
                     t.Hsens = 30000;
                     t.Hadd = 1500;
                     t.NumDT = 2;
                     t.HT[0] = 1000;
                     t.HT[1] = 2000;
                     t.NumDP = 1;
                     t.HP[0] = 1500;
                 },
                 "@000D00", "@000D0C00C005DC020103E807D005DC3A*\r"},
        ReadCase{"LayerEchoesItsNumber", [](SystemState& s) { s.Measured[0].Hlay1 = 123456; },
                 "@000E0107", "@000E03073039"},
        ReadCase{"PaddFFFF", [](SystemState& s) { s.Measured[0].Padd[0] = 0xFFFFFFFFu; },
                 "@0003010D", "@0003030DFFFF"},
        ReadCase{"SensorHeight9000", [](SystemState& s) { s.Measured[0].Hsens = 9000; },
                 "@00030191", "@000303910038"},
        ReadCase{"VolumeSixBytes", [](SystemState& s) { s.Measured[0].Voil = 1234.56f; }, "@001000",
                 "@001006000004D20500"},
        ReadCase{"MassSixBytes", [](SystemState& s) { s.Measured[0].Moil = -1.25f; }, "@001100",
                 "@001106FFFFFFFFFE00"}),
    [](const auto& info) { return std::string(info.param.name); });

// 30000 gives 192 (0xC0), the first byte of the sensor configuration reply, and 9000 gives 56
// (0x38), the byte that parameter 91 reads back in SensorHeight9000.
TEST(ScaledSensorHeight, Examples) {
    EXPECT_EQ(ScaledSensorHeight(30000), 192u);
    EXPECT_EQ(ScaledSensorHeight(9000), 56u);
    EXPECT_EQ(ScaledSensorHeight(2500), 16u);
    EXPECT_EQ(ScaledSensorHeight(0xFFFFFFFFu), 27487784u);
}

using LongTexts = DispatcherFixture;

TEST_F(LongTexts, AreCutTo255Characters) {
    state.Measured[0].Copyright = std::string(600, 'A');
    const auto reply = Send(Frame("@000200"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->substr(0, 7), "@0002FF");
    EXPECT_EQ(reply->size(), 7u + 2 * 255 + 4);
}

// Only Tanks[0].Hoil is set, so the level bytes come back as zeros because levels are read from
// Measured. By contrast, ProductLevel's Hoil of 30000 in Measured comes back as 0BB8, which is
// 3000.
TEST_F(LongTexts, LevelsReadMeasuredNotTanks) {
    state.Tanks[0].Hoil = 5000;
    const auto reply = Send(Frame("@000400"));
    EXPECT_EQ(*reply, Frame("@00040400000000"));
}

}  // namespace
