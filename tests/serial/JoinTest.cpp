#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "LinkFixture.h"
#include "serial/ReadThread.h"

using namespace serial;

namespace {

// One piece of what the host sends, and how long after the previous piece it goes.
struct Piece {
    std::chrono::microseconds after;
    std::string bytes;
};

// Sends the pieces on a schedule from a thread of its own, the way a line hands a request to the
// driver. The schedule is absolute, so a late wake-up does not push back every later piece; and
// the thread asks for real-time priority (it may be refused) so that a busy machine does not
// stretch a short gap past the silence.
class PacedSender {
public:
    PacedSender(PtyPeer& peer, std::vector<Piece> pieces)
        : thread_([&peer, pieces = std::move(pieces)] {
              sched_param priority{};
              priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
              pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
              auto at = std::chrono::steady_clock::now();
              for (const Piece& piece : pieces) {
                  at += piece.after;
                  std::this_thread::sleep_until(at);
                  peer.Send(piece.bytes);
              }
          }) {}
    ~PacedSender() { thread_.join(); }

private:
    std::thread thread_;
};

// A status request, cut into pieces of the given size, each after the gap.
std::vector<Piece> Cut(const std::string& text, std::size_t size, std::chrono::microseconds gap) {
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < text.size(); at += size)
        pieces.push_back({at == 0 ? std::chrono::microseconds(0) : gap, text.substr(at, size)});
    return pieces;
}

const std::string Request = "@000C0033*\r";
const std::string Reply = "#000C0033*\r";

struct JoinCase {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<std::string> batches;  // what the link delivers
    std::string replies;               // what the host gets back
};

void PrintTo(const JoinCase& c, std::ostream* out) {
    *out << c.name;
}

class Join : public LinkFixture, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(Join, PiecesWithinTheSilenceMakeOneText) {
    const JoinCase& c = GetParam();
    ASSERT_TRUE(link.ComOpen(1));
    {
        PacedSender sender(peer, c.pieces);
        ASSERT_TRUE(WaitBatches(c.batches.size()));
    }
    // Long enough for a stray piece to have become a batch of its own.
    mainThread.RunFor(std::chrono::milliseconds(3 * ReadThread::TextSilenceMs));
    EXPECT_EQ(batches, c.batches);
    ASSERT_TRUE(WaitCollected(c.replies)) << '"' << peer.Collected() << '"';
}

using std::chrono::microseconds;
using std::chrono::milliseconds;

INSTANTIATE_TEST_SUITE_P(
    Line, Join,
    ::testing::Values(
        // 9600 baud: one character every 1.04 ms.
        JoinCase{"ByteByByteAt9600Baud", Cut(Request, 1, microseconds(1042)), {Request}, Reply},
        // A USB adapter's latency timer: what it holds goes every 16 ms.
        JoinCase{"TwoPieces16MsApart", Cut(Request, 6, milliseconds(16)), {Request}, Reply},
        JoinCase{"FourPieces16MsApart", Cut(Request, 3, milliseconds(16)), {Request}, Reply},
        // Two requests joined into one text: as with one read, only the first is answered.
        JoinCase{"SecondRequestFollowsTheFirstCarriageReturn",
                 {{microseconds(0), "@00AB*\r@0"}, {milliseconds(5), "1CD*\r"}},
                 {"@00AB*\r@01CD*\r"},
                 "#00AB*\r"},
        // A text that never ends with CR still reaches the dispatcher once the line is quiet:
        // garbage, too, counts as the host talking.
        JoinCase{"TextWithoutCarriageReturnGoesAfterTheSilence",
                 {{microseconds(0), "xy"}, {milliseconds(10), "z"}},
                 {"xyz"},
                 ""},
        // A pause longer than the silence splits the request; the whole one after it is
        // answered.
        JoinCase{"RequestSplitBy300MsIsNotJoined",
                 {{microseconds(0), "@000C0"},
                  {milliseconds(300), "033*\r"},
                  {milliseconds(300), Request}},
                 {"@000C0", "033*\r", Request},
                 Reply}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, UnendingStreamIsDeliveredInFullBuffers) {
    ASSERT_TRUE(link.ComOpen(1));
    std::vector<Piece> pieces(40, Piece{milliseconds(1), std::string(50, 'n')});
    {
        PacedSender sender(peer, pieces);
        ASSERT_TRUE(WaitBatches(2));
    }
    mainThread.RunFor(std::chrono::milliseconds(3 * ReadThread::TextSilenceMs));
    std::string all;
    for (const std::string& batch : batches) {
        EXPECT_LE(batch.size(), 999u);
        all += batch;
    }
    EXPECT_EQ(all, std::string(2000, 'n'));
    EXPECT_EQ(batches.front().size(), 999u) << "a full buffer goes without waiting for silence";
}

TEST_F(LinkFixture, ClosingWhileAPieceWaitsForItsRestDeliversNothing) {
    ASSERT_TRUE(link.ComOpen(1));
    peer.Send("@000C");
    // The reader now waits for the rest of the text; ComClose must not wait for the silence.
    std::this_thread::sleep_for(milliseconds(5));
    link.ComClose();
    mainThread.RunFor(std::chrono::milliseconds(3 * ReadThread::TextSilenceMs));
    EXPECT_TRUE(batches.empty());
    ASSERT_TRUE(link.ComOpen(1));
    EXPECT_TRUE(Exchange("05"));
}

}  // namespace
