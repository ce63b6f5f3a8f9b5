// The TCP line, headless: the turnaround of status requests against a bare TCP responder on the
// same machine, in alternating blocks so that both see the same load (goals as for the serial
// line: p50 <= 1.5x, p99 <= 3x, processor time <= 3x the bare one's); then the processor time
// while it listens with no host and while a host is connected but silent (goal <= 0.1 % of one
// core each). Always exits 0.
//
//   tcp-line [--requests N] [--seconds N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BareTcpResponder.h"
#include "BenchPty.h"
#include "BenchTcpClient.h"
#include "Exchanges.h"
#include "ProcessStats.h"
#include "ProgramRun.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Block = 250;
constexpr int WarmUp = 200;

}  // namespace

int main(int argc, char** argv) {
    int requests = 5000;
    int seconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--requests") == 0) {
            requests = std::max(Block, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    const std::string status = Frame("@000C00");
    const std::string idle = Frame("@000C020007");
    const std::uint16_t port = FreeLoopbackPort();
    ProgramRun run(SONDRIX_BINARY, "/nonexistent");
    run.WriteIni("[COM CONFIG]\r\nTcpPort=" + std::to_string(port) + "\r\n");
    run.Start(ProgramRun::Mode::Headless);

    // Listening, no host yet: start-up work is over after a moment.
    {
        BenchTcpClient probe(port, Clock::now() + 15s);
        if (!probe.Connected()) {
            std::printf("tcp-line: the program does not listen: NO VERDICT\n");
            return 0;
        }
    }
    std::this_thread::sleep_for(2s);
    const double noHost = CorePercent(run.Pid(), seconds);

    BenchTcpClient host(port, Clock::now() + 5s);
    // The start-up measurement ends; while the host talks no other one starts.
    const auto patience = Clock::now() + 10s;
    while (Clock::now() < patience) {
        host.Write(status);
        if (host.ReadFrame(Clock::now() + 2s) == idle) break;
        std::this_thread::sleep_for(50ms);
    }
    BareTcpResponder bare(idle);
    BenchTcpClient bareHost(bare.Port(), Clock::now() + 5s);
    Side program;
    Side reference;
    bool ok = RunBlock(host, status, idle, WarmUp, program, ProcessCpuNs, run.Pid()) &&
              RunBlock(bareHost, status, idle, WarmUp, reference, ThreadCpuNs, bare.Tid());
    program = {};
    reference = {};
    for (int done = 0; ok && done < requests; done += Block) {
        const int n = std::min(Block, requests - done);
        ok = RunBlock(host, status, idle, n, program, ProcessCpuNs, run.Pid()) &&
             RunBlock(bareHost, status, idle, n, reference, ThreadCpuNs, bare.Tid());
    }
    if (!ok) {
        std::printf("tcp-line turnaround: a reply was missing or wrong: NO VERDICT\n");
    } else {
        const double n = static_cast<double>(requests);
        const double p50 = Percentile(program.latencyUs, 0.50);
        const double p99 = Percentile(program.latencyUs, 0.99);
        const double bareP50 = Percentile(reference.latencyUs, 0.50);
        const double bareP99 = Percentile(reference.latencyUs, 0.99);
        const double cpu = program.cpuNs / n / 1000;
        const double bareCpu = reference.cpuNs / n / 1000;
        std::string missed;
        if (p50 / bareP50 > 1.5) missed += " p50";
        if (p99 / bareP99 > 3.0) missed += " p99";
        if (cpu / bareCpu > 3.0) missed += " cpu";
        std::printf(
            "tcp-line turnaround (headless, %d requests): sondrix p50 %.0f us p99 %.0f us, "
            "%.0f req/s, cpu %.1f us/req | bare p50 %.0f us p99 %.0f us, %.0f req/s, cpu %.1f "
            "us/req | ratios p50 %.2f (goal <= 1.5) p99 %.2f (goal <= 3) cpu %.2f (goal <= 3): "
            "%s%s\n",
            requests, p50, p99, n / program.wallSeconds, cpu, bareP50, bareP99,
            n / reference.wallSeconds, bareCpu, p50 / bareP50, p99 / bareP99, cpu / bareCpu,
            missed.empty() ? "PASS" : "MISS", missed.c_str());
        std::fflush(stdout);
    }

    // A host connected and silent.
    std::this_thread::sleep_for(1s);
    const double withHost = CorePercent(run.Pid(), seconds);
    const bool pass = noHost <= 0.1 && withHost <= 0.1;
    std::printf(
        "tcp-line idle (headless, %d s each): listening with no host %.3f %% of one core, with a "
        "silent host connected %.3f %% of one core; goal <= 0.1 %%: %s\n",
        seconds, noHost, withHost, pass ? "PASS" : "MISS");
    return 0;
}
