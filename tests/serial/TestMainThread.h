#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "serial/MainThread.h"

// The test's own main thread: steps posted by the link wait in a queue until the test runs
// them. The queue is a fixed ring, so posting allocates nothing.
class TestMainThread : public serial::MainThreadRunner {
public:
    using Clock = std::chrono::steady_clock;

    void Post(std::function<void()> step) override;

    // Runs the steps queued now, and those they queue, without waiting. Returns how many ran.
    std::size_t RunPending();

    // Runs steps as they arrive until done() holds or the time is up; true when done() held.
    // done() is looked at after every step and after every Nudge.
    template <class Done>
    bool RunUntil(Done done, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            std::uint64_t seen = 0;
            {
                std::lock_guard lock(mutex_);
                seen = nudges_;
            }
            RunPending();
            if (done()) return true;
            std::unique_lock lock(mutex_);
            if (!changed_.wait_until(lock, deadline,
                                     [&] { return count_ > 0 || nudges_ != seen; })) {
                lock.unlock();
                RunPending();
                return done();
            }
        }
    }

    // Runs steps as they arrive for the given time.
    void RunFor(std::chrono::milliseconds time);

    // Waits, running nothing, until at least count steps are queued.
    bool WaitQueued(std::size_t count, std::chrono::milliseconds timeout);

    // Makes a waiting RunUntil look at its condition again; for threads of the test.
    void Nudge();

private:
    static constexpr std::size_t Capacity = 256;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<std::function<void()>, Capacity> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::uint64_t nudges_ = 0;
};
