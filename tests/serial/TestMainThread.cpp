/*
 * Runs the link's main-thread steps on the test's schedule. Post puts each step in a fixed ring
 * under the mutex and wakes waiters. RunPending takes one step at a time and runs it with the lock
 * released, so a step may Post more. WaitQueued and Nudge share the same condition variable.
 */
#include "TestMainThread.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace serial;

void TestMainThread::Post(std::function<void()> step) {
    {
        std::lock_guard lock(mutex_);
        if (count_ == Capacity) {
            // Only a link that posts without waiting for its steps could get here.
            std::fputs("TestMainThread: queue overflow\n", stderr);
            std::abort();
        }
        // The slot after the last queued step, wrapping round; e.g. with head 250 and count 10 the
        // step goes in slot 4.
        ring_[(head_ + count_) % Capacity] = std::move(step);
        ++count_;
    }
    changed_.notify_all();
}

std::size_t TestMainThread::RunPending() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> step;
        {
            std::lock_guard lock(mutex_);
            if (count_ == 0) return ran;
            step = std::move(ring_[head_]);
            // Emptying the slot releases whatever the moved-from function still holds.
            ring_[head_] = nullptr;
            head_ = (head_ + 1) % Capacity;
            --count_;
        }
        // The step runs unlocked, so it can Post without deadlocking on the mutex.
        step();
        ++ran;
    }
}

void TestMainThread::RunFor(std::chrono::milliseconds time) {
    RunUntil([] { return false; }, time);
}

bool TestMainThread::WaitQueued(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return count_ >= count; });
}

void TestMainThread::Nudge() {
    {
        std::lock_guard lock(mutex_);
        // RunUntil compares this counter with the value it saw, so each Nudge ends one of its
        // waits.
        ++nudges_;
    }
    changed_.notify_all();
}
