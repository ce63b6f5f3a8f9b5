#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// What the turnaround benchmarks share: one request and its reply, timed, and blocks of them
// with the processor time the answering side spent. Host is a BenchPty or a BenchTcpClient.

// One request and its whole reply, in microseconds; -1 for a wrong or missing reply.
template <class Host>
double Exchange(Host& host, const std::string& request, const std::string& reply) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    host.Write(request);
    const std::string got = host.ReadFrame(start + std::chrono::seconds(2));
    const auto end = Clock::now();
    if (got != reply) return -1;
    return std::chrono::duration<double, std::micro>(end - start).count();
}

// One side's results over all its blocks.
struct Side {
    std::vector<double> latencyUs;
    double wallSeconds = 0;
    double cpuNs = 0;
};

// count exchanges; cpu(id) is the answering side's processor time. False at a wrong reply.
template <class Host>
bool RunBlock(Host& host, const std::string& request, const std::string& reply, int count,
              Side& side, std::uint64_t (*cpu)(pid_t), pid_t id) {
    using Clock = std::chrono::steady_clock;
    const std::uint64_t cpuBefore = cpu(id);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const double us = Exchange(host, request, reply);
        if (us < 0) return false;
        side.latencyUs.push_back(us);
    }
    side.wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    side.cpuNs += static_cast<double>(cpu(id) - cpuBefore);
    return true;
}

// The p-th fraction (0 to 1) of the values, nearest rank.
double Percentile(std::vector<double> v, double p);
