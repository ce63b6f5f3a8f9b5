#include <dirent.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "LinkFixture.h"
#include "serial/LinkStatus.h"

using namespace serial;

namespace {

int OpenDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    return count - 1;  // the listing's own descriptor
}

// Keeps requests coming from the host, about one a millisecond, whether the link listens or not.
class Flood {
public:
    explicit Flood(PtyPeer& peer)
        : thread_([this, &peer] {
              std::unique_lock lock(mutex_);
              while (!stop_) {
                  peer.TrySend("@00AB*\r");
                  stopped_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stop_; });
              }
          }) {}
    ~Flood() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

// Under ThreadSanitizer this is the race detector's main course: sessions start and end while
// the reader, the writer and the main thread hand batches and results to each other.
TEST_F(LinkFixture, ThousandOpenCloseCyclesWhileRequestsFlow) {
    const int descriptorsBefore = OpenDescriptors();
    {
        Flood flood(peer);
        int closedWhileWaiting = 0;
        for (int cycle = 0; cycle < 1000; ++cycle) {
            ASSERT_TRUE(link.ComOpen(1)) << "cycle " << cycle;
            const std::size_t seen = batches.size();
            switch (cycle % 4) {
                case 0:  // closed at once
                    break;
                case 1:  // closed after a request was answered
                    mainThread.RunUntil([&] { return batches.size() > seen; }, 100ms);
                    break;
                case 2:  // closed while the reader waits for the main thread
                    closedWhileWaiting += mainThread.WaitQueued(1, 100ms) ? 1 : 0;
                    break;
                case 3:  // opened again while the reader waits, then served a while
                    mainThread.WaitQueued(1, 100ms);
                    ASSERT_TRUE(link.ComOpen(1)) << "cycle " << cycle;
                    mainThread.RunUntil([&] { return batches.size() > seen; }, 100ms);
                    break;
            }
            link.ComClose();
            const std::size_t calls = batches.size() + statuses.size();
            mainThread.RunPending();
            ASSERT_EQ(batches.size() + statuses.size(), calls)
                << "a step of a closed link reached a hook, cycle " << cycle;
        }
        // The cycles did meet the threads in their hand-over.
        EXPECT_GT(closedWhileWaiting, 200);
    }
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    // Requests did flow, and were answered.
    EXPECT_GT(batches.size(), 100u);
    EXPECT_NE(peer.Collected().find("#00AB*\r"), std::string::npos);
    for (const LinkStatus status : statuses)
        EXPECT_TRUE(status == LinkStatus::Opened || status == LinkStatus::Written ||
                    status == LinkStatus::WriteFailed)
            << int(status);
}

}  // namespace
