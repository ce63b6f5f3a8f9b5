#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "serial/LinkStatus.h"

using namespace serial;

namespace {

using namespace std::string_literals;

// How the peer's bytes arrive: each chunk is sent only after the previous one was delivered,
// that is after the line stayed quiet for the silence, so every chunk is a text of its own.
struct ArrivalCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> batches;  // what the link delivers
    std::string replies;               // what the peer gets back
};

void PrintTo(const ArrivalCase& c, std::ostream* out) {
    *out << c.name;
}

class Arrival : public LinkFixture, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrival, EachTextIsOneBatchJudgedOnItsOwn) {
    const ArrivalCase& c = GetParam();
    ASSERT_TRUE(link.ComOpen(1));
    std::size_t delivered = 0;
    for (const std::string& chunk : c.chunks) {
        peer.Send(chunk);
        ASSERT_TRUE(WaitBatches(++delivered)) << "chunk " << delivered << " never delivered";
    }
    EXPECT_EQ(batches, c.batches);
    // Like a host, the peer waits for the answer before it asks again: a request that comes
    // while the answer to the previous one is still being sent cuts that answer off.
    ASSERT_TRUE(WaitCollected(c.replies));
    // A last request shows that nothing else was sent before its answer.
    peer.Send("@7F*\r");
    ASSERT_TRUE(WaitCollected(c.replies + "#7F*\r")) << '"' << peer.Collected() << '"';
    // Open, then one good write per answer, the last one included; no reply was cut off.
    const std::size_t answers = c.replies.empty() ? 1 : 2;
    ASSERT_TRUE(WaitStatuses(1 + answers));
    mainThread.RunPending();
    std::vector<LinkStatus> expected(1 + answers, LinkStatus::Written);
    expected.front() = LinkStatus::Opened;
    EXPECT_EQ(statuses, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, Arrival,
    ::testing::Values(
        ArrivalCase{"WholeRequest", {"@00AB*\r"}, {"@00AB*\r"}, "#00AB*\r"},
        ArrivalCase{"RequestInTwoReads", {"@00A", "B*\r"}, {"@00A", "B*\r"}, ""},
        ArrivalCase{"TwoRequestsInOneRead", {"@00AB*\r@01CD*\r"}, {"@00AB*\r@01CD*\r"}, "#00AB*\r"},
        // The batch is a zero-terminated text: what follows a zero byte is not seen.
        ArrivalCase{"ZeroByteEndsTheBatch", {"@00AB*\r\0@01CD*\r"s}, {"@00AB*\r"}, "#00AB*\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, MoreThan999WaitingBytesArriveInSeveralBatches) {
    ASSERT_TRUE(link.ComOpen(1));
    std::string sent;
    for (int i = 0; sent.size() < 2500; ++i)
        sent += static_cast<char>('a' + i % 26);
    peer.Send(sent);
    auto total = [&] {
        return std::accumulate(batches.begin(), batches.end(), std::size_t{0},
                               [](std::size_t n, const std::string& b) { return n + b.size(); });
    };
    ASSERT_TRUE(mainThread.RunUntil([&] { return total() >= sent.size(); }, Patience));
    EXPECT_GE(batches.size(), 3u);
    for (const std::string& batch : batches)
        EXPECT_LE(batch.size(), 999u);
    EXPECT_EQ(std::accumulate(batches.begin(), batches.end(), std::string()), sent);
}

TEST_F(LinkFixture, ReplyIsSentUpToItsFirstZeroByte) {
    ASSERT_TRUE(link.ComOpen(1));
    link.ComWrite("AB\0CD"s);
    ASSERT_TRUE(WaitCollected("AB"));
    link.ComWrite("EF");
    ASSERT_TRUE(WaitCollected("ABEF"));
}

TEST_F(LinkFixture, ReplyIsCutAt999Bytes) {
    ASSERT_TRUE(link.ComOpen(1));
    link.ComWrite(std::string(1200, 'r'));
    ASSERT_TRUE(WaitStatuses(2));
    link.ComWrite("E");
    ASSERT_TRUE(WaitCollected(std::string(999, 'r') + "E"));
}

TEST_F(LinkFixture, OpenShowsEmptyTextAndGoodWriteOneBlank) {
    ASSERT_TRUE(link.ComOpen(1));
    ASSERT_TRUE(Exchange("00"));
    ASSERT_TRUE(WaitStatuses(2));
    EXPECT_EQ(statuses, (std::vector<LinkStatus>{LinkStatus::Opened, LinkStatus::Written}));
}

TEST_F(LinkFixture, PortNumberOutOfRangeChangesNothing) {
    ASSERT_TRUE(link.ComOpen(1));
    EXPECT_FALSE(link.ComOpen(0));
    EXPECT_FALSE(link.ComOpen(256));
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(statuses, std::vector<LinkStatus>{LinkStatus::Opened});
    EXPECT_TRUE(Exchange("01"));
}

struct OpenFailureCase {
    const char* name;
    void (*place)(PortsFolder&);
    LinkStatus status;
};

void PrintTo(const OpenFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenFailure : public LinkFixture, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailure, ShowsItsTextAndLeavesTheLinkClosed) {
    ASSERT_TRUE(link.ComOpen(1));
    GetParam().place(folder);
    // Opening another port closes the open one first, whether or not the new one opens.
    EXPECT_FALSE(link.ComOpen(9));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(statuses, (std::vector<LinkStatus>{LinkStatus::Opened, GetParam().status}));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, OpenFailure,
    ::testing::Values(OpenFailureCase{"NoDevice", [](PortsFolder&) {}, LinkStatus::CannotOpen},
                      OpenFailureCase{
                          "DanglingLink",
                          [](PortsFolder& f) { f.Link(9, f.ProgramDir() + "/nothing"); },
                          LinkStatus::CannotOpen},
                      OpenFailureCase{"NotATerminal", [](PortsFolder& f) { f.PlaceFile(9); },
                                      LinkStatus::CannotReadSettings}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, ReopeningTheSamePortAnswersAgain) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(link.ComOpen(1));
        EXPECT_EQ(statuses.back(), LinkStatus::Opened);
        EXPECT_TRUE(Exchange("0" + std::to_string(round)));
    }
}

TEST_F(LinkFixture, ClosingTwiceOrClosedIsHarmless) {
    link.ComClose();
    ASSERT_TRUE(link.ComOpen(1));
    link.ComClose();
    link.ComClose();
    EXPECT_FALSE(link.IsOpen());
    // With no port there is no writer: nothing is sent and nothing reported.
    link.ComWrite("@lost*\r");
    mainThread.RunFor(50ms);
    EXPECT_EQ(statuses, std::vector<LinkStatus>{LinkStatus::Opened});
    EXPECT_EQ(peer.Collected(), "");
    ASSERT_TRUE(link.ComOpen(1));
    EXPECT_TRUE(Exchange("02"));
}

// A batch or write result that reaches the main thread after the session that produced it has
// ended is dropped and touches nothing.
struct LateStepCase {
    const char* name;
    bool fromWriter;  // a write result rather than a received batch
    bool reopen;      // ComOpen at once rather than ComClose
};

void PrintTo(const LateStepCase& c, std::ostream* out) {
    *out << c.name;
}

class LateStep : public LinkFixture, public ::testing::WithParamInterface<LateStepCase> {};

TEST_P(LateStep, IsDroppedAfterTheSessionEnded) {
    const LateStepCase& c = GetParam();
    ASSERT_TRUE(link.ComOpen(1));
    if (c.fromWriter)
        link.ComWrite("@late*\r");
    else
        peer.Send("@00AB*\r");
    // The thread is now waiting for the main thread, which does not run the step yet.
    ASSERT_TRUE(mainThread.WaitQueued(1, Patience));
    if (c.reopen)
        ASSERT_TRUE(link.ComOpen(1));
    else
        link.ComClose();
    mainThread.RunPending();
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(statuses, std::vector<LinkStatus>(c.reopen ? 2 : 1, LinkStatus::Opened));
    if (c.reopen) {
        EXPECT_TRUE(Exchange("03"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, LateStep,
                         ::testing::Values(LateStepCase{"BatchAfterClose", false, false},
                                           LateStepCase{"BatchAfterReopen", false, true},
                                           LateStepCase{"WriteResultAfterClose", true, false},
                                           LateStepCase{"WriteResultAfterReopen", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A batch or write result still queued when its link goes finds nothing: the link took its
// session with it.
TEST_F(LinkFixture, LateStepIsDroppedAfterTheLinkWentAway) {
    for (const bool fromWriter : {false, true}) {
        SCOPED_TRACE(fromWriter ? "write result" : "batch");
        int calls = 0;
        auto other =
            std::make_unique<SerialLink>(folder.ProgramDir(), mainThread,
                                         SerialLinkHooks{[&calls](std::string_view) { ++calls; },
                                                         [&calls](LinkStatus) { ++calls; }});
        ASSERT_TRUE(other->ComOpen(1));
        ASSERT_EQ(calls, 1);  // the empty status of an open port
        if (fromWriter)
            other->ComWrite("@late*\r");
        else
            peer.Send("@00AB*\r");
        ASSERT_TRUE(mainThread.WaitQueued(1, Patience));
        other.reset();
        mainThread.RunPending();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(LinkFixture, HookMayCloseTheLink) {
    ASSERT_TRUE(link.ComOpen(1));
    onBatch = [&](std::string_view) { link.ComClose(); };
    peer.Send("@00AB*\r");
    ASSERT_TRUE(WaitBatches(1));
    EXPECT_FALSE(link.IsOpen());
    mainThread.RunFor(50ms);
    EXPECT_EQ(batches.size(), 1u);
}

TEST_F(LinkFixture, HookMayReopenTheLink) {
    ASSERT_TRUE(link.ComOpen(1));
    bool reopened = false;
    onBatch = [&](std::string_view batch) {
        if (!reopened) {
            reopened = true;
            EXPECT_TRUE(link.ComOpen(1));
        } else if (auto reply = StandInReply(batch)) {
            link.ComWrite(*reply);
        }
    };
    peer.Send("@00AB*\r");
    ASSERT_TRUE(WaitBatches(1));
    EXPECT_TRUE(link.IsOpen());
    EXPECT_TRUE(Exchange("04"));
}

}  // namespace
