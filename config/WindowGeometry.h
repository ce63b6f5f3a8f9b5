#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/FileIo.h"

namespace config {

// Where the operator left a window, kept in Sondrix.ini in a section of the window's own, apart
// from the sections LoadConfig and SaveConfig own; SaveConfig keeps it as it keeps every line it
// does not own.
struct WindowGeometry {
    int left = 0;  // of the frame, on the desktop
    int top = 0;
    int width = 0;  // of the window's contents
    int height = 0;
};

// The geometry saved in the section, or nothing when the file, a key or a sensible size is
// missing.
std::optional<WindowGeometry> LoadWindowGeometry(const std::string& path, std::string_view section);

// Writes the geometry into the section, keeping every other line, and replaces the file whole or
// not at all. Returns why it failed, if it did.
FileStatus SaveWindowGeometry(const std::string& path, std::string_view section,
                              const WindowGeometry& geometry);

}  // namespace config
