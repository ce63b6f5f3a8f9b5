// Turnaround of status requests: the real program on a pseudo-terminal against a bare responder
// on an identical one, in alternating blocks so that both see the same machine. One line per
// variant: with the window idle, headless, then with the window's track bar moved 50 times a
// second and the traffic monitor open (sondrix-busy). Always exits 0.
//
//   turnaround [--requests N] [--idle-only | --busy-only]

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BareResponder.h"
#include "BenchPty.h"
#include "Exchanges.h"
#include "ProcessStats.h"
#include "ProgramRun.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Block = 250;
constexpr int WarmUp = 200;

std::string Us(double us) {
    char text[32];
    if (us >= 1000)
        std::snprintf(text, sizeof text, "%.2f ms", us / 1000);
    else
        std::snprintf(text, sizeof text, "%.0f us", us);
    return text;
}

void Variant(const char* label, const std::string& binary, int requests,
             ProgramRun::Mode mode = ProgramRun::Mode::Offscreen) {
    const std::string status = Frame("@000C00");
    const std::string idle = Frame("@000C020007");
    BenchPty programPty;
    ProgramRun run(binary, programPty.SlavePath());
    // A tall tank, so that the track bar of the busy window has a range to move over.
    run.WriteIni("[TANK1]\r\nHsens=200000\r\nHoil=100000\r\n");
    run.Start(mode);
    if (programPty.ReadFrame(Clock::now() + 15s) != Frame("@0083029100")) {
        std::printf("turnaround (%s): the program sent no start-up reply: NO VERDICT\n", label);
        return;
    }
    // The start-up measurement ends; while the host talks no other one starts.
    const auto patience = Clock::now() + 10s;
    while (Clock::now() < patience) {
        programPty.Write(status);
        if (programPty.ReadFrame(Clock::now() + 2s) == idle) break;
        std::this_thread::sleep_for(50ms);
    }

    BenchPty barePty;
    BareResponder bare(barePty.SlavePath(), idle);
    Side program;
    Side reference;
    bool ok = RunBlock(programPty, status, idle, WarmUp, program, ProcessCpuNs, run.Pid()) &&
              RunBlock(barePty, status, idle, WarmUp, reference, ThreadCpuNs, bare.Tid());
    program = {};
    reference = {};
    for (int done = 0; ok && done < requests; done += Block) {
        const int n = std::min(Block, requests - done);
        ok = RunBlock(programPty, status, idle, n, program, ProcessCpuNs, run.Pid()) &&
             RunBlock(barePty, status, idle, n, reference, ThreadCpuNs, bare.Tid());
    }
    if (!ok) {
        std::printf("turnaround (%s): a reply was missing or wrong: NO VERDICT\n", label);
        return;
    }

    const double n = static_cast<double>(requests);
    const double p50 = Percentile(program.latencyUs, 0.50);
    const double p99 = Percentile(program.latencyUs, 0.99);
    const double max = Percentile(program.latencyUs, 1.0);
    const double bareP50 = Percentile(reference.latencyUs, 0.50);
    const double bareP99 = Percentile(reference.latencyUs, 0.99);
    const double bareMax = Percentile(reference.latencyUs, 1.0);
    const double cpu = program.cpuNs / n / 1000;
    const double bareCpu = reference.cpuNs / n / 1000;
    const double r50 = p50 / bareP50;
    const double r99 = p99 / bareP99;
    const double rCpu = cpu / bareCpu;
    std::string missed;
    if (r50 > 1.5) missed += " p50";
    if (r99 > 3.0) missed += " p99";
    if (rCpu > 3.0) missed += " cpu";
    std::printf(
        "turnaround (%s, %d requests): sondrix p50 %s p99 %s max %s, %.0f req/s, cpu %.1f us/req"
        " | bare p50 %s p99 %s max %s, %.0f req/s, cpu %.1f us/req | ratios p50 %.2f (goal <= 1.5)"
        " p99 %.2f (goal <= 3) cpu %.2f (goal <= 3): %s%s\n",
        label, requests, Us(p50).c_str(), Us(p99).c_str(), Us(max).c_str(), n / program.wallSeconds,
        cpu, Us(bareP50).c_str(), Us(bareP99).c_str(), Us(bareMax).c_str(),
        n / reference.wallSeconds, bareCpu, r50, r99, rCpu, missed.empty() ? "PASS" : "MISS",
        missed.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int requests = 5000;
    bool idle = true;
    bool busy = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--requests") == 0 && i + 1 < argc) {
            requests = std::max(Block, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--idle-only") == 0) {
            busy = false;
        } else if (std::strcmp(argv[i], "--busy-only") == 0) {
            idle = false;
        } else {
            std::fprintf(stderr, "usage: turnaround [--requests N] [--idle-only|--busy-only]\n");
            return 0;
        }
    }
    if (idle) Variant("window idle", SONDRIX_BINARY, requests);
    if (idle) Variant("headless", SONDRIX_BINARY, requests, ProgramRun::Mode::Headless);
    if (busy) Variant("window busy", OwnFolder() + "/sondrix-busy", requests);
    return 0;
}
