#include <gtest/gtest.h>

#include "hostlink/ReplyDecoder.h"
#include "support/Frame.h"

using namespace hostlink;

namespace {

// The decoder's fields of every layout are checked, beside the monitor's description of the
// same frames, in tests/monitor (FrameDescriptionTest).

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
