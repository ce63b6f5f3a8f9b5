// Sondrix.ini and the calibration tables are named by the operator or lie in a folder that anyone
// may have put things in. Whatever stands under such a name, start-up reads it in bounded time
// with the right outcome, and leaves it as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "config/Config.h"
#include "model/CalTables.h"
#include "model/TextLines.h"
#include "support/TempFolder.h"

using namespace model;
using namespace config;

namespace {

using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

constexpr auto Bound = std::chrono::seconds(3);

std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

// How a file looks from outside: its kind, size, inode, time of change and, for a regular file,
// its bytes (a FIFO or device is never read here).
std::string Snapshot(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    std::string shot = std::to_string(st.st_mode) + "/" + std::to_string(st.st_size) + "/" +
                       std::to_string(st.st_ino) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
                       std::to_string(st.st_mtim.tv_nsec);
    if (S_ISLNK(st.st_mode)) shot += "->" + std::filesystem::read_symlink(path).string();
    if (S_ISREG(st.st_mode)) shot += "=" + TempFolder::ReadFile(path);
    return shot;
}

// Releases a reader that a FIFO holds in open(), should the code under test wait there, so that
// the test fails on its time bound instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string path)
        : thread_([this, path = std::move(path)] {
              std::unique_lock lock(mutex_);
              while (!done_) {
                  struct stat st {};
                  if (wake_.wait_for(lock, Bound * 2) == std::cv_status::timeout &&
                      ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0) ::close(fd);
                  }
              }
          }) {}
    ~FifoWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// Runs f and fails the test when it took longer than the bound.
void WithinBound(const char* what, const std::function<void()>& f) {
    const auto start = Clock::now();
    f();
    const auto took = Clock::now() - start;
    EXPECT_LT(took, Bound) << what << " took "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                           << " ms";
}

enum class Outcome { Refused, Read };

struct Hostile {
    const char* name;
    // Puts the hostile thing at path; text is what a sound file would hold.
    std::function<void(const std::string& path, const std::string& text, std::size_t limit,
                       std::size_t maxLines)>
        make;
    Outcome ini;
    Outcome table;
    friend void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }
};

void Fifo(const std::string& path, const std::string&, std::size_t, std::size_t) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}
void DevZero(const std::string& path, const std::string&, std::size_t, std::size_t) {
    std::filesystem::create_symlink("/dev/zero", path);
}
void Folder(const std::string& path, const std::string&, std::size_t, std::size_t) {
    std::filesystem::create_directory(path);
    TempFolder::WriteFile(path + "/inside", "x");
}
// The sound text at its head, and then far more than any such file holds.
void Oversized(const std::string& path, const std::string& text, std::size_t limit, std::size_t) {
    TempFolder::WriteFile(path, text);
    std::filesystem::resize_file(path, limit + 1);
}
void TooManyLines(const std::string& path, const std::string& text, std::size_t,
                  std::size_t maxLines) {
    TempFolder::WriteFile(path, text + std::string(maxLines, '\n'));
}
void Utf16Le(const std::string& path, const std::string& text, std::size_t, std::size_t) {
    TempFolder::WriteFile(path, Utf16(text, false));
}
void Utf16Be(const std::string& path, const std::string& text, std::size_t, std::size_t) {
    TempFolder::WriteFile(path, Utf16(text, true));
}
// What an older save made of a UTF-16 file: 8-bit lines with bare CR after the UTF-16 body.
const std::string EvenTail = "[COM CONFIG]\rComPort=2\r[XY]\r";
const std::string OddTail = "[COM CONFIG]\rComPort=2\r";
void Mixed(const std::string& path, const std::string& text, std::size_t, std::size_t) {
    ASSERT_EQ(EvenTail.size() % 2, 0u);
    TempFolder::WriteFile(path, Utf16(text, false) + EvenTail);
}
// The same with an odd number of 8-bit bytes, which no longer reads as UTF-16.
void MixedOdd(const std::string& path, const std::string& text, std::size_t, std::size_t) {
    ASSERT_EQ(OddTail.size() % 2, 1u);
    TempFolder::WriteFile(path, Utf16(text, false) + OddTail);
}

class HostileFile : public ::testing::TestWithParam<Hostile> {
protected:
    TempFolder folder_;
};

// Sondrix.ini: read when sound, otherwise defaults; and a file that was not read is not written
// over by the save, which says why.
TEST_P(HostileFile, AsSettings) {
    const std::string path = folder_.File("Sondrix.ini");
    const std::string text = "[COM CONFIG]\r\nComPort=5\r\n[TANK2]\r\nHsens=12345\r\n";
    GetParam().make(path, text, MaxIniBytes, MaxIniLines);
    const std::string before = Snapshot(path);
    const FifoWatchdog watchdog(path);

    SystemState state;
    WithinBound("LoadConfig", [&] { LoadConfig(path, state); });
    EXPECT_EQ(Snapshot(path), before);
    const bool read = GetParam().ini == Outcome::Read;
    EXPECT_EQ(state.ComSettings.ComPort, read ? 5 : 1);
    EXPECT_EQ(state.Tanks[1].Hsens, read ? 12345u : 0u);

    state.ComSettings.ComPort = 6;
    FileStatus error;
    WithinBound("SaveConfig", [&] { error = SaveConfig(path, state); });
    if (read) {
        EXPECT_TRUE(error.Ok());
        SystemState again;
        LoadConfig(path, again);
        EXPECT_EQ(again.ComSettings.ComPort, 6);
        EXPECT_EQ(again.Tanks[1].Hsens, 12345u);
    } else {
        EXPECT_FALSE(error.Ok());
        EXPECT_EQ(Snapshot(path), before);
    }
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"Sondrix.ini"});
}

// A calibration table: its rows when sound, otherwise it is the one named as not loaded; never
// changed.
TEST_P(HostileFile, AsCalibrationTable) {
    const std::string path = folder_.File("table.txt");
    GetParam().make(path, "H=3000\r\n150=12.345 0.0082\r\n", MaxCalTableBytes, MaxCalTableLines);
    const std::string before = Snapshot(path);
    const FifoWatchdog watchdog(path);

    SystemState state;
    for (STankParams& tank : state.Tanks)
        tank.Table = folder_.File("sound.txt");
    TempFolder::WriteFile(folder_.File("sound.txt"), "H=100\r\n");
    state.Tanks[3].Table = path;
    std::optional<int> notLoaded;
    WithinBound("LoadCalTables", [&] { notLoaded = LoadCalTables(state); });
    EXPECT_EQ(Snapshot(path), before);
    if (GetParam().table == Outcome::Read) {
        EXPECT_EQ(notLoaded, std::nullopt);
        EXPECT_EQ(TopHeight(state, 3), 3000);
        EXPECT_DOUBLE_EQ(LookupVolume(state, 3, 1500.0, "."), 12345.0);
    } else {
        EXPECT_EQ(notLoaded, 3);
        EXPECT_TRUE(state.Measured[3].CalTable.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostileFile,
    ::testing::Values(Hostile{"Fifo", Fifo, Outcome::Refused, Outcome::Refused},
                      Hostile{"LinkToDevZero", DevZero, Outcome::Refused, Outcome::Refused},
                      Hostile{"Folder", Folder, Outcome::Refused, Outcome::Refused},
                      Hostile{"Oversized", Oversized, Outcome::Refused, Outcome::Refused},
                      Hostile{"TooManyLines", TooManyLines, Outcome::Refused, Outcome::Refused},
                      Hostile{"Utf16Le", Utf16Le, Outcome::Read, Outcome::Read},
                      Hostile{"Utf16Be", Utf16Be, Outcome::Read, Outcome::Read},
                      // The 8-bit tail reads as one line of other characters, kept as it is.
                      Hostile{"Utf16WithAn8BitTail", Mixed, Outcome::Read, Outcome::Read},
                      // A table reads a broken character as U+FFFD; settings are not read.
                      Hostile{"Utf16WithAnOddTail", MixedOdd, Outcome::Refused, Outcome::Read}),
    [](const auto& info) { return std::string(info.param.name); });

// The limits themselves are files that load: a file at the limit is read.
TEST(HostileFileLimits, AFileAtTheLimitsIsRead) {
    TempFolder folder;
    const std::string path = folder.File("Sondrix.ini");
    std::string text = "[COM CONFIG]\r\nComPort=5\r\n";
    text += std::string(MaxIniLines - 2 - 1, '\n');
    text += std::string(MaxIniBytes - text.size(), ';');
    TempFolder::WriteFile(path, text);
    SystemState state;
    LoadConfig(path, state);
    EXPECT_EQ(state.ComSettings.ComPort, 5);

    const std::string table = folder.File("table.txt");
    std::string rows = "150=12.345 0.0082\n";
    rows += std::string(MaxCalTableLines - 1 - 1, '\n');
    rows += std::string(MaxCalTableBytes - rows.size(), ';');
    TempFolder::WriteFile(table, rows);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(table, lines));
    EXPECT_EQ(lines.size(), MaxCalTableLines);
}

}  // namespace
