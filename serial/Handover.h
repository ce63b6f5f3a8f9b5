#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "serial/LinkStep.h"
#include "serial/MainThread.h"

namespace serial {

// A thread's synchronous call into the main thread: post a step, then wait until the main
// thread reports it done, or until the session is cancelled. Cancelling is what lets ComClose,
// which runs on the main thread and so keeps the step from running, end a waiting thread.
class Handover {
public:
    Handover();
    // Posts the step for target and waits. False when cancelled; the step, should it still
    // arrive, finds its session gone and does nothing.
    bool Run(MainThreadRunner& mainThread, const std::weak_ptr<LinkStepTarget>& target,
             LinkStep step, bool writeSucceeded);
    // Main thread: the step has run.
    void Complete();
    // Main thread: the session ends. Lasting: a later Run returns false at once.
    void Cancel();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    bool cancelled_ = false;
};

}  // namespace serial
