#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

// The yardstick for the TCP line: one thread that listens on a loopback port, takes one host,
// polls its socket, reads the bytes waiting and writes a fixed reply.
class BareTcpResponder {
public:
    explicit BareTcpResponder(std::string reply);
    ~BareTcpResponder();
    BareTcpResponder(const BareTcpResponder&) = delete;
    BareTcpResponder& operator=(const BareTcpResponder&) = delete;

    std::uint16_t Port() const { return port_; }
    pid_t Tid() const { return tid_.load(); }

private:
    void Run();

    int listener_ = -1;
    int stop_ = -1;
    std::uint16_t port_ = 0;
    std::string reply_;
    std::atomic<pid_t> tid_{0};
    std::thread thread_;
};
