#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "support/Frame.h"

// The host's end of a pseudo-terminal for the benchmarks: the master, raw, with blocking reads
// bounded by a deadline.
class BenchPty {
public:
    using Clock = std::chrono::steady_clock;

    BenchPty();  // exits the benchmark when no pty can be had
    ~BenchPty();
    BenchPty(const BenchPty&) = delete;
    BenchPty& operator=(const BenchPty&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    void Write(std::string_view bytes);
    // The next frame (through its CR), or an empty text when the deadline passes first.
    std::string ReadFrame(Clock::time_point deadline);
    // Waits for the first byte; false when the deadline passes first.
    bool WaitReadable(Clock::time_point deadline);
    // Closes the master: the slave side sees the line hang up.
    void HangUp();

private:
    int master_ = -1;
    std::string slavePath_;
    std::string pending_;
};
