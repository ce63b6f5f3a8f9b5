/*
 * Reads kernel counters from /proc for the benchmarks. Processor time is the first field of a
 * thread's schedstat, in nanoseconds; a process's time is the sum over the entries of its task
 * folder. Resident memory is statm's second field times the page size. CorePercent samples
 * ProcessCpuNs before and after a sleep and divides the difference by the wall time that passed.
 */
#include "ProcessStats.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Gives 0 when the file cannot be opened or does not begin with a number, so a thread that ends
// during the scan adds nothing.
std::uint64_t FirstNumber(const std::string& path) {
    std::ifstream in(path);
    std::uint64_t value = 0;
    in >> value;
    return value;
}

}  // namespace

std::uint64_t ProcessCpuNs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (dir == nullptr) return 0;
    std::uint64_t sum = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Skips the "." and ".." entries.
        if (entry->d_name[0] == '.') continue;
        sum += FirstNumber(tasks + "/" + entry->d_name + "/schedstat");
    }
    ::closedir(dir);
    return sum;
}

std::uint64_t ThreadCpuNs(pid_t tid) {
    return FirstNumber("/proc/self/task/" + std::to_string(tid) + "/schedstat");
}

std::uint64_t ResidentBytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    in >> size >> resident;
    // Example: 5000 resident pages of 4096 bytes give 20480000 bytes.
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

double CorePercent(pid_t pid, int seconds) {
    using Clock = std::chrono::steady_clock;
    const std::uint64_t before = ProcessCpuNs(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    // Example: 30 ms of processor time over 3 s of wall time gives 100 * 3e7 / 3e9 = 1 %.
    return 100.0 * static_cast<double>(ProcessCpuNs(pid) - before) / wall;
}
