// A full SaveConfig of 16 populated tanks, flushed to the disk, against the least an atomic save
// of the same bytes costs there (write, fsync, rename, fsync of the folder). Goal: 5 ms.
// Always exits 0.
//
//   save [--runs N] [--dir FOLDER]   (FOLDER: where to save; the benchmark's own folder unless
//   given)

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Exchanges.h"
#include "PopulatedState.h"
#include "ProgramRun.h"
#include "config/Config.h"

using namespace model;
using namespace config;

namespace {

using Clock = std::chrono::steady_clock;

// Example: a duration of 1500000 ns gives 1.5.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The least an atomic save costs: write a temporary file, fsync it, rename it over bare.ini, then
// fsync the folder so that the rename itself reaches the disk. It works in the same folder as
// SaveConfig, so both use the same file system. Return values go unchecked, because only the time
// taken is used.
void BareSave(const std::string& folder, const std::string& bytes) {
    const std::string temp = folder + "/bare.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    [[maybe_unused]] const auto written = ::write(fd, bytes.data(), bytes.size());
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), (folder + "/bare.ini").c_str());
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 50;
    std::string where = OwnFolder();
    // Options are read in pairs; unknown flags and a trailing odd argument are ignored, and runs
    // is at least 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--dir") == 0) where = argv[i + 1];
    }
    // The folder is made under where, so the saves measure that file system and not the temporary
    // folder's.
    std::string folder = where + "/save-bench-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        std::printf("save: cannot make a folder in %s: NO VERDICT\n", where.c_str());
        return 0;
    }
    const std::string path = folder + "/Sondrix.ini";
    // Two states that differ in one field; by alternating them with i % 2, each save writes
    // content that differs from the file on disk.
    SystemState states[2] = {PopulatedState(), PopulatedState()};
    states[1].Tanks[5].Hoil += 10;  // every save changes the file
    // An untimed first save whose bytes the bare save then writes, so both write the same amount.
    SaveConfig(path, states[0]);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<double> save;
    std::vector<double> bare;
    FileStatus error;
    // Stops at the first failed SaveConfig; that run's time is still pushed, but no verdict is
    // printed.
    for (int i = 0; i < runs && error.Ok(); ++i) {
        auto start = Clock::now();
        error = SaveConfig(path, states[i % 2]);
        save.push_back(Ms(Clock::now() - start));
        start = Clock::now();
        // A bare save right after each SaveConfig, so both meet the same disk conditions.
        BareSave(folder, bytes);
        bare.push_back(Ms(Clock::now() - start));
    }
    std::error_code ignored;
    // Removed before any report, on failure too.
    std::filesystem::remove_all(folder, ignored);
    if (!error.Ok()) {
        std::printf("save: SaveConfig failed (code %d, errno %d): NO VERDICT\n",
                    static_cast<int>(error.error), error.errnum);
        return 0;
    }
    const double median = Percentile(save, 0.5);
    const double p90 = Percentile(save, 0.9);
    // The ratio median / reference shows the overhead: 3.0 ms against 2.0 ms prints x1.50.
    const double reference = Percentile(bare, 0.5);
    std::printf(
        "save (%d saves of %zu bytes in %s): SaveConfig median %.2f ms, p90 %.2f ms "
        "(bare write+fsync+rename %.2f ms, x%.2f); goal <= 5 ms: %s\n",
        runs, bytes.size(), where.c_str(), median, p90, reference, median / reference,
        median <= 5 ? "PASS" : "MISS");
    return 0;
}
