#pragma once

namespace hostlink {

struct DispatchEvent;

// Decides what goes on the wire for each handled text, once the dispatcher has done all its
// work: the tank records and the timers are already as they would be without the filter. The
// filter writes through Dispatcher::WriteReply, at once or later.
class ReplyFilter {
public:
    virtual ~ReplyFilter() = default;

    // event.reply is the reply the dispatcher built (nullptr: none); none of it is written yet.
    virtual void FilterReply(const DispatchEvent& event) = 0;
};

}  // namespace hostlink
