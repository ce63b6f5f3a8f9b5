#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "tools/HostCommandLine.h"
#include "tools/HostPort.h"
#include "tools/HostRequest.h"

namespace hosttool {

enum ExitStatus {
    ExitGood = 0,
    ExitBusy = 1,
    ExitNoReply = 2,
    ExitBadFcs = 3,
    ExitGarbled = 4,
    ExitUsage = 64,
    ExitDevice = 69,
};

struct SessionOptions {
    std::chrono::milliseconds timeout{1000};
    const volatile std::sig_atomic_t* stop = nullptr;  // set by Ctrl+C
};

// One conversation with a device: single requests, or a poll loop with a summary.
class HostSession {
public:
    explicit HostSession(SessionOptions options) : options_(options) {}

    HostPort::OpenStatus Open(const std::string& path, std::string& message) {
        return port_.Open(path, message);
    }

    // Sends what the command line asked for; returns the exit status.
    int Run(const HostPlan& plan);

private:
    struct Exchange {
        int status = ExitNoReply;
        double ms = 0;
        std::string reply;
        std::vector<std::string> skipped;  // frames that answered something else
        bool interrupted = false;
    };

    Exchange Transact(const std::string& frame, bool replyExpected);
    int Single(const std::string& frame, bool replyExpected);
    int Poll(const HostPlan& plan);
    bool Stopped() const { return options_.stop && *options_.stop; }

    SessionOptions options_;
    HostPort port_;
};

// The exit status that a received text stands for.
int Classify(const std::string& reply);

// Whether a received text may be the reply to request: a sound frame must carry the request's
// unit and either its command or the busy reply. A frame that left earlier (the program's reply
// to its own start-up request, or one that came too late for the previous request) is not.
// Anything that cannot be told apart, a garbled text or a bad FCS, counts as the reply.
bool IsReplyTo(const std::string& request, const std::string& received);

}  // namespace hosttool
