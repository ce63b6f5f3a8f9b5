#pragma once

#include <cstdint>

namespace serial {

// What a thread of the link asks the main thread to run.
enum class LinkStep : std::uint8_t { DeliverRequest, ShowWriteResult };

// What the steps of one session run against on the main thread. The link makes one for each
// session and lets it go when the session ends (ComClose, or a ComOpen that followed); the steps
// hold it weakly, so a step that outlives its session finds nothing and does nothing.
class LinkStepTarget {
public:
    // Main thread only.
    virtual void RunStep(LinkStep step, bool writeSucceeded) = 0;

protected:
    ~LinkStepTarget() = default;
};

}  // namespace serial
