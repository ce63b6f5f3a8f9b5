/*
 * Runs one copy of a program in a temporary folder of its own. The constructor makes the folder,
 * copies the binary in as sondrix and links ports/com1 to the device; Start forks and execs it
 * there with the display set up for the chosen mode; Stop ends and reaps it; the destructor stops
 * it and deletes the folder. A failed setup ends the whole benchmark with exit status 1.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

std::string OwnFolder() {
    // /proc/self/exe links to the running binary, so the folder is found whatever the current
    // directory is.
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

ProgramRun::ProgramRun(const std::string& binary, const std::string& device) {
    std::string pattern = (fs::temp_directory_path() / "sondrix-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so pattern then names the folder it
    // made.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("bench: mkdtemp");
        std::exit(1);
    }
    folder_ = pattern;
    program_ = folder_ + "/sondrix";
    // Each of the three calls sets error in turn; the exists check afterwards confirms the copy.
    std::error_code error;
    fs::copy_file(binary, program_, error);
    fs::create_directory(folder_ + "/ports", error);
    fs::create_symlink(device, folder_ + "/ports/com1", error);
    if (error || !fs::exists(program_)) {
        std::fprintf(stderr, "bench: cannot set up %s for %s\n", folder_.c_str(), binary.c_str());
        std::exit(1);
    }
}

ProgramRun::~ProgramRun() {
    Stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void ProgramRun::WriteIni(const std::string& text) const {
    std::ofstream(folder_ + "/Sondrix.ini", std::ios::binary) << text;
}

void ProgramRun::Start(Mode mode, const std::vector<std::string>& arguments) {
    // Made before the fork: the child only execs.
    std::vector<std::string> words{program_};
    if (mode == Mode::Headless) words.emplace_back("--headless");
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers point into the strings of words, which stay alive in this frame until execv.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Taken before the fork, so the time from Started() onwards includes the fork and the exec.
    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // In its own folder, as start.sh runs it; anywhere else it is no run worth measuring.
        if (::chdir(folder_.c_str()) != 0) ::_exit(127);
        // Headless clears every display variable so the program finds no display; otherwise Qt is
        // sent to the offscreen platform.
        if (mode == Mode::Headless) {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                ::unsetenv(name);
        } else {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        ::execv(program_.c_str(), argv.data());
        ::_exit(127);
    }
}

void ProgramRun::Stop() {
    // Covers a fork that failed (-1) and a run that was already stopped.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Up to 100 polls 50 ms apart, about 5 s, before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Reset so that a later Stop, such as the one in the destructor, does nothing.
    pid_ = -1;
}
