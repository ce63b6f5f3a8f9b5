#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

// The least a responder can do, as the yardstick for the program: one thread that polls the port
// device, reads the bytes waiting and writes a fixed reply. The device is set up as the program's
// serial link sets up its own.
class BareResponder {
public:
    BareResponder(const std::string& device, std::string reply);
    ~BareResponder();
    BareResponder(const BareResponder&) = delete;
    BareResponder& operator=(const BareResponder&) = delete;

    // The thread's id, for its processor time.
    pid_t Tid() const { return tid_.load(); }

private:
    void Run();

    int fd_ = -1;
    int stop_ = -1;
    std::string reply_;
    std::atomic<pid_t> tid_{0};
    std::thread thread_;
};
