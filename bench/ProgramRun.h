#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// One run of a program in a program folder of its own (a copy of the binary, Sondrix.ini and a
// ports folder whose COM1 is the given device), as the benchmarks need it: with its windows on
// the offscreen platform, or headless with no display at all.
class ProgramRun {
public:
    using Clock = std::chrono::steady_clock;
    enum class Mode { Offscreen, Headless };

    // Copies binary into a fresh folder as "sondrix" and maps COM1 to device.
    ProgramRun(const std::string& binary, const std::string& device);
    ~ProgramRun();  // stops the program and removes the folder
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Puts a Sondrix.ini beside the program.
    void WriteIni(const std::string& text) const;
    // Starts it, with the options in arguments after the mode's own; the moment just before the
    // exec is kept as Started().
    void Start(Mode mode = Mode::Offscreen, const std::vector<std::string>& arguments = {});
    // SIGTERM, then SIGKILL if it has not ended within a few seconds.
    void Stop();

    pid_t Pid() const { return pid_; }
    Clock::time_point Started() const { return started_; }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string program_;
    pid_t pid_ = -1;
    Clock::time_point started_;
};

// The folder that holds the running benchmark's own binary (where its helper binaries lie too).
std::string OwnFolder();
