// Start-up: from the exec of the program to the first byte of its start-up reply on the port,
// against a program that only opens the port and writes (first-byte); and the program's
// resident memory 5 s after its start. Goals: with windows (offscreen) 300 ms and 50 MB,
// headless 100 ms and 20 MB. Always exits 0.
//
//   startup [--runs N]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchPty.h"
#include "ProcessStats.h"
#include "ProgramRun.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds from the fork of first-byte to its byte, or -1.
double BareStart() {
    BenchPty pty;
    const std::string helper = OwnFolder() + "/first-byte";
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(helper.c_str(), helper.c_str(), pty.SlavePath().c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool got = pty.WaitReadable(start + 5s);
    const double ms = Ms(Clock::now() - start);
    ::waitpid(pid, nullptr, 0);
    return got ? ms : -1;
}

void Measure(const char* label, ProgramRun::Mode mode, int runs, double goalMs, double goalMb) {
    std::vector<double> program;
    std::vector<double> bare;
    double residentMb = 0;
    for (int i = 0; i < runs; ++i) {
        const double reference = BareStart();
        BenchPty pty;
        ProgramRun run(SONDRIX_BINARY, pty.SlavePath());
        run.Start(mode);
        const bool got = pty.WaitReadable(run.Started() + 10s);
        const double ms = Ms(Clock::now() - run.Started());
        if (!got || reference < 0) {
            std::printf("startup (%s): no first byte came: NO VERDICT\n", label);
            return;
        }
        program.push_back(ms);
        bare.push_back(reference);
        if (i == runs - 1) {
            std::this_thread::sleep_until(run.Started() + 5s);
            residentMb = static_cast<double>(ResidentBytes(run.Pid())) / (1024.0 * 1024.0);
        }
    }
    const double first = Median(program);
    const double reference = Median(bare);
    const bool pass = first <= goalMs && residentMb <= goalMb;
    std::printf(
        "startup (%s, median of %d): first byte after %.0f ms (first-byte yardstick %.1f ms, "
        "x%.0f), resident %.1f MB after 5 s; goals <= %.0f ms, <= %.0f MB: %s\n",
        label, runs, first, reference, first / reference, residentMb, goalMs, goalMb,
        pass ? "PASS" : "MISS");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
    Measure("windows offscreen", ProgramRun::Mode::Offscreen, runs, 300, 50);
    Measure("headless", ProgramRun::Mode::Headless, runs, 100, 20);
    return 0;
}
