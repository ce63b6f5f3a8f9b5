/*
 * Creates a temporary program folder with a ports subfolder and places entries at ports/comN.
 * Point builds the symlink under a .new name and renames it over the target path, so a replacement
 * happens in one step and the path never goes missing.
 */
#include "PortsFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

PortsFolder::PortsFolder() : programDir_(folder_.Path().string()) {
    std::filesystem::create_directory(programDir_ + "/ports");
}

std::string PortsFolder::PortPath(unsigned port) const {
    return programDir_ + "/ports/com" + std::to_string(port);
}

void PortsFolder::Link(unsigned port, const std::string& target) {
    Point(PortPath(port), target);
}

void PortsFolder::Point(const std::string& path, const std::string& target) {
    // A leftover .new from an earlier call is removed first, or symlink would fail with EEXIST.
    const std::string fresh = path + ".new";
    ::unlink(fresh.c_str());
    // rename replaces an existing entry at path in one step.
    if (::symlink(target.c_str(), fresh.c_str()) != 0 || ::rename(fresh.c_str(), path.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "symlink");
}

void PortsFolder::PlaceFile(unsigned port) {
    std::ofstream(PortPath(port)) << "not a port\n";
}
