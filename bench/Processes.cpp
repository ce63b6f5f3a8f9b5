// All 16 tanks moving at the default step: every part of every tank's process running, the
// product through a 3000-row calibration table. First the engine alone, in this process; then
// sondrix-moving (the program with them all started) beside the same binary with nothing moving
// (--still), windows offscreen, then headless: the processor time of each over the same seconds
// with no host, and the turnaround of status requests to each in alternating blocks. Goals: the
// moving program at most 1 % of one core; its turnaround unchanged (p50 and p99 within 1.25 x of
// the still one's). Always exits 0.
//
//   processes [--seconds N] [--requests N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "BenchPty.h"
#include "Exchanges.h"
#include "MovingTanks.h"
#include "ProcessStats.h"
#include "ProgramRun.h"
#include "model/ProcessEngine.h"
#include "model/Settings.h"
#include "model/TextLines.h"
#include "support/Frame.h"

using namespace model;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Block = 250;
constexpr int WarmUp = 200;
constexpr double StepMs = 500.0;
constexpr double TurnaroundGoal = 1.25;

void EngineAlone() {
    SystemState state;
    const std::vector<std::string> table = SplitTextLines(TallTable());
    for (int i = 0; i < TankCount; ++i) {
        state.Tanks[i].Hsens = state.Measured[i].Hsens = 300000;
        state.Tanks[i].Hoil = 150000;
        state.Tanks[i].Hh2o = 500;
        state.Tanks[i].T = 150;
        state.Tanks[i].P = 8000;
        state.Measured[i].CalTable = table;
        state.Processes[i] = Moving(i);
    }
    ProcessEngine engine(state, ".");
    constexpr int Steps = 2000;
    const auto start = Clock::now();
    for (int i = 0; i < Steps; ++i)
        engine.Step(StepMs);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    const double perStep = us / Steps;
    std::printf(
        "processes (engine alone, 16 tanks, 3000-row tables): %.1f us a step, %.3f %% of one core "
        "at one step every %.0f ms\n",
        perStep, 100.0 * perStep / (StepMs * 1000.0), StepMs);
    std::fflush(stdout);
}

// One program on a pty of its own, in a folder with the tall tanks and their table.
struct Program {
    BenchPty pty;
    ProgramRun run;

    Program(ProgramRun::Mode mode, bool still)
        : run(OwnFolder() + "/sondrix-moving", pty.SlavePath()) {
        run.WriteIni(TallIni());
        std::ofstream(run.Folder() + "/table.txt", std::ios::binary) << TallTable();
        run.Start(mode, still ? std::vector<std::string>{"--still"} : std::vector<std::string>{});
    }
    bool Started() { return pty.ReadFrame(Clock::now() + 15s) == Frame("@0083029100"); }
};

// Status requests until the start-up measurement has ended; while the host talks no other starts.
bool Idle(Program& p, const std::string& status, const std::string& idle) {
    const auto patience = Clock::now() + 10s;
    while (Clock::now() < patience) {
        p.pty.Write(status);
        if (p.pty.ReadFrame(Clock::now() + 2s) == idle) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::string Us(double us) {
    char text[32];
    if (us >= 1000)
        std::snprintf(text, sizeof text, "%.2f ms", us / 1000);
    else
        std::snprintf(text, sizeof text, "%.0f us", us);
    return text;
}

void Variant(const char* label, ProgramRun::Mode mode, int seconds, int requests) {
    Program moving(mode, false);
    Program still(mode, true);
    if (!moving.Started() || !still.Started()) {
        std::printf("processes (%s): a program sent no start-up reply: NO VERDICT\n", label);
        return;
    }
    // Start-up work (the first measurement, window painting) is over after a moment.
    std::this_thread::sleep_for(2s);
    const std::uint64_t movingBefore = ProcessCpuNs(moving.run.Pid());
    const std::uint64_t stillBefore = ProcessCpuNs(still.run.Pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    const double movingCore =
        100.0 * static_cast<double>(ProcessCpuNs(moving.run.Pid()) - movingBefore) / wall;
    const double stillCore =
        100.0 * static_cast<double>(ProcessCpuNs(still.run.Pid()) - stillBefore) / wall;
    std::printf(
        "processes (%s, %d s, no host): 16 tanks moving %.3f %% of one core, nothing moving "
        "%.3f %%; goal <= 1 %%: %s\n",
        label, seconds, movingCore, stillCore, movingCore <= 1.0 ? "PASS" : "MISS");
    std::fflush(stdout);

    const std::string status = Frame("@000C00");
    const std::string idle = Frame("@000C020007");
    Side m;
    Side s;
    bool ok = Idle(moving, status, idle) && Idle(still, status, idle) &&
              RunBlock(moving.pty, status, idle, WarmUp, m, ProcessCpuNs, moving.run.Pid()) &&
              RunBlock(still.pty, status, idle, WarmUp, s, ProcessCpuNs, still.run.Pid());
    m = {};
    s = {};
    for (int done = 0; ok && done < requests; done += Block) {
        const int n = std::min(Block, requests - done);
        ok = RunBlock(moving.pty, status, idle, n, m, ProcessCpuNs, moving.run.Pid()) &&
             RunBlock(still.pty, status, idle, n, s, ProcessCpuNs, still.run.Pid());
    }
    if (!ok) {
        std::printf("processes (%s): a reply was missing or wrong: NO VERDICT\n", label);
        return;
    }
    const double p50 = Percentile(m.latencyUs, 0.50);
    const double p99 = Percentile(m.latencyUs, 0.99);
    const double stillP50 = Percentile(s.latencyUs, 0.50);
    const double stillP99 = Percentile(s.latencyUs, 0.99);
    const double r50 = p50 / stillP50;
    const double r99 = p99 / stillP99;
    std::string missed;
    if (r50 > TurnaroundGoal) missed += " p50";
    if (r99 > TurnaroundGoal) missed += " p99";
    std::printf(
        "processes (%s, %d requests): turnaround moving p50 %s p99 %s max %s | still p50 %s p99 "
        "%s max %s | ratios p50 %.2f p99 %.2f (goal <= %.2f): %s%s\n",
        label, requests, Us(p50).c_str(), Us(p99).c_str(), Us(Percentile(m.latencyUs, 1.0)).c_str(),
        Us(stillP50).c_str(), Us(stillP99).c_str(), Us(Percentile(s.latencyUs, 1.0)).c_str(), r50,
        r99, TurnaroundGoal, missed.empty() ? "PASS" : "MISS", missed.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 30;
    int requests = 5000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--requests") == 0 && i + 1 < argc) {
            requests = std::max(Block, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: processes [--seconds N] [--requests N]\n");
            return 0;
        }
    }
    EngineAlone();
    Variant("windows offscreen", ProgramRun::Mode::Offscreen, seconds, requests);
    Variant("headless", ProgramRun::Mode::Headless, seconds, requests);
    return 0;
}
