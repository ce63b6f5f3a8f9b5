#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "config/FileIo.h"
#include "config/IniEncoding.h"
#include "model/Settings.h"

namespace config {

// Sondrix.ini holds some eight hundred lines of a few dozen bytes. A file far beyond these limits
// is none that the program or an operator made; it is refused like a file that cannot be read.
inline constexpr std::size_t MaxIniBytes = 4 * 1024 * 1024;
inline constexpr std::size_t MaxIniLines = 100'000;

// Sondrix.ini as text, or why it cannot be read. A file that is refused here is neither read nor
// written over: what it holds is not lost. A missing file is an empty text.
struct IniRead {
    std::optional<IniText> text;  // empty when the file cannot be read
    FileStatus failure;
};
IniRead ReadIni(const std::string& path);

// Reads Sondrix.ini into ComSettings, MeasurementSettings, Tanks (RecountSensors included) and
// Processes (stopped, as ProcessKeys.h says).
// A missing file, section or key gives its default; nothing is reported. So does a file that
// cannot be read: not a regular file (a folder, FIFO or device), beyond the limits above, or in
// an encoding that cannot be written back as it was. The file is read as 8-bit text, or as
// UTF-16 when it starts with a UTF-16 byte-order mark; the sensor texts of a UTF-16 file are
// taken into windows-1251, the gauge's code.
void LoadConfig(const std::string& path, model::SystemState& state);

// Writes all settings, all 16 tanks and the process settings that are not the defaults, keeping
// every line it does not own, in the encoding the file has. The new file replaces the old one
// whole or not at all (written in place only where its folder takes no new file). A file that
// cannot be read is not written over: that is a failure. Returns why it failed, if it did; the
// windows tell the operator, naming the file.
FileStatus SaveConfig(const std::string& path, const model::SystemState& state);

}  // namespace config
