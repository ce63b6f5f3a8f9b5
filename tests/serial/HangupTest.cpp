#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <string>

#include "LinkFixture.h"
#include "PortHolder.h"
#include "serial/LinkStatus.h"
#include "serial/ReadThread.h"

using namespace serial;

namespace {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class Hangup : public LinkFixture {
protected:
    // The peer closes its end for good; the pty and its slave device go away with it.
    void HangUp() {
        ASSERT_TRUE(link.ComOpen(1));
        ASSERT_TRUE(Exchange("00"));
        peer.HangUp();
    }

    // A new pty behind the same name, as when socat starts again with the same link=.
    PtyPeer& PeerBack() {
        back = std::make_unique<PtyPeer>();
        folder.Link(1, back->SlavePath());
        back->StartCollecting([this] { mainThread.Nudge(); });
        return *back;
    }

    // The link looks for the device again every so often; bytes sent to the new pty before it
    // has are purged when it opens, so the request is repeated until answered.
    bool AnsweredAgain(PtyPeer& peer2) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            peer2.Send("@01*\r");
            if (mainThread.RunUntil(
                    [&] { return peer2.Collected().find("#01*\r") != std::string::npos; }, 100ms))
                return true;
        }
        return false;
    }

    std::unique_ptr<PtyPeer> back;
};

TEST_F(Hangup, UsesNoProcessorTime) {
    HangUp();
    const double before = ProcessCpuSeconds();
    mainThread.RunFor(1000ms);
    const double used = ProcessCpuSeconds() - before;
    // A reader that spins on POLLHUP burns a whole core; waiting costs next to nothing.
    EXPECT_LT(used, 0.1) << "seconds of processor time in one second of hang-up";
    EXPECT_TRUE(link.IsOpen());
}

TEST_F(Hangup, LinkAnswersAgainOnceThePeerIsBack) {
    HangUp();
    // A reply with no one to take it fails.
    link.ComWrite("#lost*\r");
    ASSERT_TRUE(mainThread.RunUntil([&] { return statuses.size() >= 3; }, Patience));
    EXPECT_EQ(statuses.back(), LinkStatus::WriteFailed);

    PtyPeer& peer2 = PeerBack();
    ASSERT_TRUE(AnsweredAgain(peer2));
    EXPECT_TRUE(
        mainThread.RunUntil([&] { return statuses.back() == LinkStatus::Written; }, Patience));
    EXPECT_TRUE(link.IsOpen());
}

TEST_F(Hangup, NameLeftAsItWasIsNotOpenedAgain) {
    // ports/com1 leads through a second link, so what it leads to can change while the ports
    // entry itself stays as it was: as when the dead pty's number is given to someone else's
    // terminal.
    const std::string via = folder.ProgramDir() + "/pty";
    PortsFolder::Point(via, peer.SlavePath());
    folder.Link(1, via);
    HangUp();
    PtyPeer stranger;
    PortsFolder::Point(via, stranger.SlavePath());
    // Several looks at the device go by.
    mainThread.RunFor(4 * ReadThread::ReattachPeriodMs * 1ms);
    PortHolder lock(stranger.SlavePath(), false, true);
    EXPECT_TRUE(lock.Holding()) << "the link took a device nobody put under its name";

    // Once the ports entry is written anew, the link takes what it leads to.
    PtyPeer& peer2 = PeerBack();
    EXPECT_TRUE(AnsweredAgain(peer2));
}

TEST_F(Hangup, CloseWhileHungUpEnds) {
    HangUp();
    mainThread.RunFor(300ms);
    const auto start = std::chrono::steady_clock::now();
    link.ComClose();
    // Not a deadlock, and not a wait for some timer to run out either.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_FALSE(link.IsOpen());
}

}  // namespace
