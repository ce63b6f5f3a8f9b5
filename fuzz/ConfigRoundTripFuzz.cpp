// The program's own cycle on any Sondrix.ini: what LoadConfig took from the file is saved over
// those very bytes by SaveConfig, and must load again unchanged, in the file's own encoding. A
// file that cannot be read (UTF-16 that would not come back as it was, UTF-32) is not written
// over: the save fails and the bytes stay.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "config/Config.h"
#include "config/IniEncoding.h"

using namespace model;
using namespace config;

namespace {

// A folder for the saves, in memory where the system has such a file system.
class SaveFolder {
public:
    SaveFolder() {
        const std::string base = ::access("/dev/shm", W_OK) == 0
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/sondrix-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
    }
    ~SaveFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string File(const char* name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};

void CheckSameSettings(const SystemState& a, const SystemState& b) {
    FUZZ_CHECK(a.ComSettings == b.ComSettings);
    FUZZ_CHECK(a.MeasurementSettings == b.MeasurementSettings);
    for (int i = 0; i < TankCount; ++i)
        FUZZ_CHECK(a.Tanks[i] == b.Tanks[i]);
    FUZZ_CHECK(a.Processes == b.Processes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SaveFolder folder;
    static const std::string path = folder.File("Sondrix.ini");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CHECK(out.good());
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<IniText> original = DecodeIni(bytes);
    SystemState loaded;
    LoadConfig(path, loaded);
    if (!original) {
        FUZZ_CHECK(!SaveConfig(path, loaded).Ok());
        std::ifstream in(path, std::ios::binary);
        const std::string after{std::istreambuf_iterator<char>(in), {}};
        FUZZ_CHECK(after == bytes);
        return 0;
    }
    FUZZ_CHECK(SaveConfig(path, loaded).Ok());
    {
        std::ifstream in(path, std::ios::binary);
        const std::string saved{std::istreambuf_iterator<char>(in), {}};
        const std::optional<IniText> written = DecodeIni(saved);
        FUZZ_CHECK(written && written->encoding == original->encoding);
    }
    SystemState again;
    LoadConfig(path, again);
    CheckSameSettings(loaded, again);
    return 0;
}
