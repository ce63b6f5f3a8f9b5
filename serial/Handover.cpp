#include "serial/Handover.h"

#include <exception>
#include <functional>

bool Handover::Run(MainThreadRunner& mainThread, std::uint64_t token, LinkStep step,
                   bool writeSucceeded) {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
        done_ = false;
    }
    // Only plain values are captured, so std::function keeps the step in place: posting
    // allocates nothing.
    try {
        mainThread.Post(
            [token, step, writeSucceeded] { RunLinkStep(token, step, writeSucceeded); });
    } catch (const std::exception&) {
        // The step never reaches the main thread; the batch or result is lost like a line error.
        return true;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ || cancelled_; });
    return !cancelled_;
}

void Handover::Complete() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_one();
}

void Handover::Cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_one();
}
