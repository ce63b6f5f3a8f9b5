// Saves the two states of SaveStates.h in turn into the file named by its argument, until it is
// killed. Its first line on standard output says that saving has begun.

#include <cstdio>
#include <string>

#include "SaveStates.h"
#include "config/Config.h"

using namespace model;
using namespace config;

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    const std::string path = argv[1];
    const SystemState states[2] = {SaveState(false), SaveState(true)};
    std::puts("saving");
    std::fflush(stdout);
    for (unsigned i = 1;; ++i) {
        const FileStatus error = SaveConfig(path, states[i % 2]);
        if (!error.Ok()) {
            std::fprintf(stderr, "save failed: code %d, errno %d\n", static_cast<int>(error.error),
                         error.errnum);
            return 1;
        }
    }
}
