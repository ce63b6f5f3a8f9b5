#pragma once

#include <sys/types.h>

#include <cstdint>

// What the kernel counts for a process or one of its threads.

// Nanoseconds on a processor, summed over all threads of the process (schedstat).
std::uint64_t ProcessCpuNs(pid_t pid);
// Nanoseconds on a processor of one thread of this process.
std::uint64_t ThreadCpuNs(pid_t tid);
// Resident memory in bytes.
std::uint64_t ResidentBytes(pid_t pid);
// Share of one core, in percent, that the process uses over the coming seconds (it waits).
double CorePercent(pid_t pid, int seconds);
