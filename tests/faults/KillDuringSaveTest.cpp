/*
 * Checks that SaveConfig replaces the settings file whole even when the saving process is killed
 * at a random moment. A child process runs the save-loop program, which alternates two fixed
 * states. The parent waits for its first output line, sleeps 0–20 ms, sends SIGKILL and then
 * compares the file with the two reference texts. A hundred rounds must each leave one of the two
 * texts, and enough rounds must change the file to show that kills struck mid-save. The count of
 * leftover temporary files is recorded rather than asserted.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "SaveStates.h"
#include "config/Config.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

// The save loop in a process of its own; true once it has said that saving began.
pid_t StartSaving(const std::string& path) {
    // The pipe carries the child's standard output, so the parent can wait for its first line.
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t pid = ::fork();
    // In the child, stdout is moved onto the pipe and both original ends are closed; exit status
    // 127 marks a failed exec.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(SAVE_LOOP, SAVE_LOOP, path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char said[8] = {};
    // The read blocks until the child writes or its end of the pipe closes; a failed exec closes
    // it and returns 0, so began is false.
    const bool began = pid > 0 && ::read(out[0], said, sizeof said) > 0;
    ::close(out[0]);
    // The child is killed and reaped, so no zombie is left behind.
    if (!began && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// Killed at any moment of a save, the program leaves Sondrix.ini as the old file or the new
// one: never empty, cut short or a mixture.
TEST(KillDuringSave, FileIsAlwaysTheOldOrTheNewOne) {
    TempFolder scratch;
    const std::string reference = scratch.File("reference.ini");
    ASSERT_TRUE(SaveConfig(reference, SaveState(false)).Ok());
    const std::string first = TempFolder::ReadFile(reference);
    // Saving first, then second, then first again must reproduce first byte for byte, or matching
    // against the two texts would mean nothing.
    ASSERT_TRUE(SaveConfig(reference, SaveState(true)).Ok());
    const std::string second = TempFolder::ReadFile(reference);
    ASSERT_TRUE(SaveConfig(reference, SaveState(false)).Ok());
    ASSERT_EQ(TempFolder::ReadFile(reference), first) << "saving back and forth is not stable";

    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    TempFolder::WriteFile(path, first);
    // A fixed seed makes the sequence of sleep times the same on every run.
    std::mt19937 random(4711);
    int changed = 0;
    for (int round = 0; round < 100; ++round) {
        const std::string before = TempFolder::ReadFile(path);
        const pid_t saver = StartSaving(path);
        ASSERT_GT(saver, 0);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        ASSERT_EQ(::kill(saver, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        // The loop only ends by itself when a save fails, so a normal exit shows a save error
        // rather than a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended by itself: " << status;

        const std::string after = TempFolder::ReadFile(path);
        ASSERT_TRUE(after == first || after == second)
            << "round " << round << ": a torn file of " << after.size() << " bytes";
        // Rounds that end with different content show the kill fell after at least one finished
        // save.
        if (after != before) ++changed;
    }
    // The kills fell during saving, not only before the first save.
    EXPECT_GT(changed, 10);

    SystemState loaded;
    LoadConfig(path, loaded);
    // 3 and 7 are the ports of the two states the loop saves.
    EXPECT_TRUE(loaded.ComSettings.ComPort == 3 || loaded.ComSettings.ComPort == 7);
    std::size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        leftovers += entry.path().filename() != "Sondrix.ini";
    RecordProperty("temporary_files_left", static_cast<int>(leftovers));
}

}  // namespace
