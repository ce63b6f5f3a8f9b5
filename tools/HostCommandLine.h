#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace hosttool {

// What the words after the device ask for: one request, or a poll's round of requests repeated.
struct HostPlan {
    bool poll = false;
    std::vector<std::string> frames;  // one for a single request
    bool replyExpected = true;        // false for "start", which gets none
    long every = 1000;                // a poll's period, ms
    long count = -1;                  // a poll's rounds; -1 until Ctrl+C
};

// The whole command line, read before any device is opened, so that a mistake in it is told as
// such whatever the state of the device.
struct CommandLine {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::chrono::milliseconds timeout{1000};
    std::string device;
    HostPlan plan;
    std::string error;  // set when the line makes no sense
};

// Options come first (--timeout MS, -h/--help, --version; "--" ends them), then the device,
// then the command's words. A word that starts with "-" before the device is an option, never
// a device name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Reads the words after the device into plan; an error text when they make no sense.
std::string PlanFromWords(const std::vector<std::string>& words, HostPlan& plan);

}  // namespace hosttool
