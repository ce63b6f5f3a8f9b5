#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

// The host's end of a loopback TCP connection for the benchmarks, with blocking reads bounded by
// a deadline.
class BenchTcpClient {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to 127.0.0.1:port, trying again until the deadline (the program may be starting).
    BenchTcpClient(std::uint16_t port, Clock::time_point deadline);
    ~BenchTcpClient();
    BenchTcpClient(const BenchTcpClient&) = delete;
    BenchTcpClient& operator=(const BenchTcpClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    void Write(std::string_view bytes);
    // The next frame (through its CR), or an empty text when the deadline passes first.
    std::string ReadFrame(Clock::time_point deadline);

private:
    int fd_ = -1;
    std::string pending_;
};

// A loopback port that nothing listens on right now.
std::uint16_t FreeLoopbackPort();
