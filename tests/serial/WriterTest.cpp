#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "serial/LinkStatus.h"

using namespace serial;

namespace {

// Replies that say which they are: "<", four digits, ":", filler, ">", CR. Only the first byte
// of a reply is a "<", so the stream can be cut at each "<".
std::string Reply(int index, std::size_t length) {
    char head[8];
    std::snprintf(head, sizeof head, "<%04d:", index);
    std::string reply = head;
    while (reply.size() + 2 < length)
        reply += static_cast<char>('a' + (index + reply.size()) % 26);
    return reply + ">\r";
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Follows every reply to its outcome. A reply that ComWrite replaces before the writer took it
// is reported while that ComWrite runs; the writer reports the others in the order handed over.
class WriterRace : public LinkFixture {
protected:
    WriterRace() {
        onStatus = [this](LinkStatus status) {
            if (status == LinkStatus::Opened) return;  // the open
            if (writing >= 0) {
                EXPECT_EQ(status, LinkStatus::WriteFailed);
                replaced.insert(writing - 1);
            } else {
                writerReports.push_back(status);
            }
        };
    }

    void Write(int index, std::size_t length) {
        replies.push_back(Reply(index, length));
        writing = index;
        link.ComWrite(replies.back());
        writing = -1;
    }

    std::size_t Reported() const { return replaced.size() + writerReports.size(); }

    // Every reply is sent whole, or reported as failed; a replaced one is never sent; bytes of
    // different replies never mix.
    void CheckStream(const std::string& stream) {
        std::vector<int> taken;
        for (int i = 0; i < static_cast<int>(replies.size()); ++i)
            if (replaced.count(i) == 0) taken.push_back(i);
        ASSERT_EQ(taken.size(), writerReports.size());

        std::set<int> whole;
        int last = -1;
        for (std::size_t at = 0; at < stream.size();) {
            ASSERT_EQ(stream[at], '<') << "stray bytes at " << at;
            const std::size_t next = stream.find('<', at + 1);
            const std::string piece = stream.substr(at, next - at);
            at = next == std::string::npos ? stream.size() : next;
            if (piece.size() < 6) {
                // Cut off before it could say whose it is.
                EXPECT_EQ(piece.find_first_not_of("0123456789", 1), std::string::npos) << piece;
                continue;
            }
            const int index = std::stoi(piece.substr(1, 4));
            ASSERT_GT(index, last) << "out of order: " << piece;
            ASSERT_LT(index, static_cast<int>(replies.size()));
            last = index;
            EXPECT_EQ(replaced.count(index), 0u) << "a replaced reply went out: " << piece;
            EXPECT_EQ(replies[index].compare(0, piece.size(), piece), 0) << "garbled: " << piece;
            if (piece == replies[index]) whole.insert(index);
        }
        for (std::size_t k = 0; k < taken.size(); ++k) {
            if (writerReports[k] == LinkStatus::Written)
                EXPECT_EQ(whole.count(taken[k]), 1u)
                    << "reported sent, not sent whole: " << taken[k];
            else
                EXPECT_EQ(writerReports[k], LinkStatus::WriteFailed);
        }
    }

    std::vector<std::string> replies;
    std::set<int> replaced;
    std::vector<LinkStatus> writerReports;
    int writing = -1;
};

TEST_F(WriterRace, RapidRepliesAreSentWholeOrReportedFailed) {
    ASSERT_TRUE(link.ComOpen(1));
    constexpr int Count = 400;
    for (int i = 0; i < Count; ++i) {
        // For a while in every hundred the host reads nothing, so that replies get stuck in a
        // full pty and the newer ones break in on them.
        if (i % 100 == 20) peer.StopCollecting();
        if (i % 100 == 90) peer.StartCollecting([this] { mainThread.Nudge(); });
        Write(i, 8 + static_cast<std::size_t>(i * 37) % 992);
        // The main thread gets round to the writer's reports at varying moments: at once, after
        // the writer has finished or got stuck, or only after the next reply.
        if (i % 4 == 2) mainThread.WaitQueued(1, 20ms);
        if (i % 4 != 0) mainThread.RunPending();
    }
    ASSERT_TRUE(mainThread.RunUntil([&] { return Reported() == replies.size(); }, Patience));
    ASSERT_TRUE(
        mainThread.RunUntil([&] { return EndsWith(peer.Collected(), replies.back()); }, Patience));
    CheckStream(peer.Collected());
    EXPECT_EQ(writerReports.back(), LinkStatus::Written);
}

TEST_F(WriterRace, ReplyStuckInAFullLineIsAbortedForTheNewerOne) {
    // The host stops reading; replies pile up in the pty until one cannot be finished.
    peer.StopCollecting();
    ASSERT_TRUE(link.ComOpen(1));
    int index = 0;
    bool stuck = false;
    while (!stuck && index < 100) {
        Write(index++, 999);
        // A pty takes a reply in microseconds; one not done in a second waits for room.
        stuck = !mainThread.RunUntil([&] { return Reported() == replies.size(); }, 1000ms);
    }
    ASSERT_TRUE(stuck);

    Write(index++, 40);
    // The stuck reply is given up at once, while the host still reads nothing.
    const std::size_t stuckOne = replies.size() - 2;
    ASSERT_TRUE(mainThread.RunUntil([&] { return writerReports.size() > stuckOne; }, Patience));
    EXPECT_EQ(writerReports[stuckOne], LinkStatus::WriteFailed);

    peer.StartCollecting([this] { mainThread.Nudge(); });
    ASSERT_TRUE(mainThread.RunUntil([&] { return Reported() == replies.size(); }, Patience));
    EXPECT_EQ(writerReports.back(), LinkStatus::Written);
    ASSERT_TRUE(
        mainThread.RunUntil([&] { return EndsWith(peer.Collected(), replies.back()); }, Patience));
    CheckStream(peer.Collected());
}

}  // namespace
