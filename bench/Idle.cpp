// Processor time of the idle program: 30 s with no host on its port, then 30 s after the host
// end of the pseudo-terminal has hung up; with windows (offscreen), then headless. Goal: at most
// 0.1 % of one core in each. Always exits 0.
//
//   idle [--seconds N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "BenchPty.h"
#include "ProcessStats.h"
#include "ProgramRun.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

void Measure(const char* label, ProgramRun::Mode mode, int seconds) {
    BenchPty pty;
    ProgramRun run(SONDRIX_BINARY, pty.SlavePath());
    run.Start(mode);
    if (pty.ReadFrame(Clock::now() + 15s).empty()) {
        std::printf("idle (%s): the program sent no start-up reply: NO VERDICT\n", label);
        return;
    }
    // Start-up work (the first measurement, window painting) is over after a moment.
    std::this_thread::sleep_for(2s);
    const double noHost = CorePercent(run.Pid(), seconds);
    pty.HangUp();
    std::this_thread::sleep_for(1s);
    const double hungUp = CorePercent(run.Pid(), seconds);
    const bool pass = noHost <= 0.1 && hungUp <= 0.1;
    std::printf(
        "idle (%s, %d s each): no host %.3f %% of one core, after the host hung up %.3f %% of "
        "one core; goal <= 0.1 %%: %s\n",
        label, seconds, noHost, hungUp, pass ? "PASS" : "MISS");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 30;
    if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0)
        seconds = std::max(1, std::atoi(argv[2]));
    Measure("windows offscreen", ProgramRun::Mode::Offscreen, seconds);
    Measure("headless", ProgramRun::Mode::Headless, seconds);
    return 0;
}
