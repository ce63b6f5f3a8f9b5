/*
 * Checks the dispatcher's handling of write requests with command 83. An accepted write stores
 * into Tanks, not Measured, and answers with the parameter number followed by 00. A rejected write
 * gets no reply and changes none of the fields the test compares. Either way timer1 ends up
 * enabled. A written value reads back only once Measured has been copied from Tanks, which
 * NegativeCorrectionReadsBackAsFFFF imitates by hand.
 */
#include "DispatcherFixture.h"

using namespace model;
using namespace hostlink;

namespace {

using Write = DispatcherFixture;

TEST_F(Write, HeightOfThermometerOne) {
    // Pins Frame's FCS for this body, so the raw frame sent on the next line is known to carry a
    // valid checksum.
    EXPECT_EQ(Frame("@0183030101F4"), "@0183030101F43B*\r");
    const auto reply = Send("@0183030101F43B*\r");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, "@018302010049*\r");
    // 01F4 is 500, stored for unit 01 in Tanks only; Measured keeps 0 until a measurement copies
    // Tanks over.
    EXPECT_EQ(state.Tanks[1].HT[0], 500u);
    EXPECT_EQ(state.Measured[1].HT[0], 0u);
    EXPECT_TRUE(timer1.Enabled());
}

TEST_F(Write, NegativeCorrectionReadsBackAsFFFF) {
    ASSERT_TRUE(Send(Frame("@0083030DFFFF")));
    // The 16-bit value FFFF is sign-extended to 32 bits when stored.
    EXPECT_EQ(state.Tanks[0].Padd[0], 0xFFFFFFFFu);
    // The snapshot that the end of the measurement takes.
    state.Measured = state.Tanks;
    // timer1 is switched off before the read, as it is once a measurement has finished.
    timer1.SetEnabled(false);
    EXPECT_EQ(*Send(Frame("@0003010D")), Frame("@0003030DFFFF"));
}

TEST_F(Write, SignExtension) {
    struct Case {
        const char* digits;
        std::uint32_t stored;
    };
    // 8000 has its top bit set and so fills the upper 16 bits with ones; 7FFF and 0001 are stored
    // unchanged.
    for (const Case c : {Case{"8000", 0xFFFF8000u}, Case{"7FFF", 32767u}, Case{"0001", 1u}}) {
        // Each pass switches timer1 off again, since the previous accepted write left it enabled.
        timer1.SetEnabled(false);
        ASSERT_TRUE(Send(Frame(std::string("@00830390") + c.digits)));
        EXPECT_EQ(state.Tanks[0].Hadd, c.stored) << c.digits;
    }
}

TEST_F(Write, DensitometerId) {
    // Length 09 is the parameter byte 89 followed by the eight bytes of the id, which go into
    // IDP[0] of unit 05.
    const auto reply = Send(Frame("@0583098928FF000001020304"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, "@05830289004D*\r");
    EXPECT_EQ(state.Tanks[5].IDP[0], (SensorId{0x28, 0xFF, 0, 0, 1, 2, 3, 4}));
    // No recount follows a host write.
    EXPECT_EQ(state.Tanks[5].NumDP, 0);
}

// Parameter 91 is acknowledged with 00 like any accepted write, yet Hsens keeps its old value.
TEST_F(Write, SensorHeightIsAcknowledgedButKept) {
    state.Tanks[0].Hsens = 12345;
    EXPECT_EQ(*Send("@00830391060046*\r"), Frame("@0083029100"));
    EXPECT_EQ(state.Tanks[0].Hsens, 12345u);
}

struct RejectCase {
    const char* name;
    std::string body;
    friend void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }
};

class WriteRejected : public DispatcherFixture, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(WriteRejected, StoresNothingButStillMeasures) {
    // Only HT, Hadd and IDT of every tank are compared with this copy taken before the send.
    const SystemState before = state;
    EXPECT_FALSE(Send(Frame(GetParam().body)).has_value());
    for (int i = 0; i < TankCount; ++i) {
        EXPECT_EQ(state.Tanks[i].HT, before.Tanks[i].HT);
        EXPECT_EQ(state.Tanks[i].Hadd, before.Tanks[i].Hadd);
        EXPECT_EQ(state.Tanks[i].IDT, before.Tanks[i].IDT);
    }
    EXPECT_TRUE(timer1.Enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteRejected,
                         ::testing::Values(RejectCase{"Parameter0C", "@0083030C0001"},
                                           RejectCase{"Parameter00", "@008303000001"},
                                           RejectCase{"Parameter92", "@008303920001"},
                                           RejectCase{"NoParameter", "@008300"},
                                           RejectCase{"ShortNumber", "@0083020100"},
                                           RejectCase{"ShortId", "@0083058101020304"},
                                           RejectCase{"ShortSensorHeight", "@00830191"},
                                           RejectCase{"NonHexValue", "@0083030100ZZ"},
                                           RejectCase{"BroadcastUnit", "@F083030101F4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
