/*
 * Reads and writes a window's left, top, width and height as integer keys in one section of the
 * settings file. Loading accepts the geometry only when all four keys are present and parse and
 * the size is positive. Saving rereads the file, sets the four keys, and replaces the file whole
 * in the encoding it was read in.
 */
#include "config/WindowGeometry.h"

#include "config/Config.h"
#include "config/FileIo.h"
#include "config/IniFile.h"
#include "model/DecimalText.h"

using namespace model;

namespace config {

namespace {

constexpr std::string_view LeftKey = "Left";
constexpr std::string_view TopKey = "Top";
constexpr std::string_view WidthKey = "Width";
constexpr std::string_view HeightKey = "Height";

std::optional<int> ReadInt(const IniFile& ini, std::string_view section, std::string_view key) {
    const auto text = ini.Get(section, key);
    if (!text) return std::nullopt;
    return ParseInteger(*text);
}

}  // namespace

std::optional<WindowGeometry> LoadWindowGeometry(const std::string& path,
                                                 std::string_view section) {
    const IniRead file = ReadIni(path);
    if (!file.text) return std::nullopt;
    const IniFile ini(file.text->text);
    const auto left = ReadInt(ini, section, LeftKey);
    const auto top = ReadInt(ini, section, TopKey);
    const auto width = ReadInt(ini, section, WidthKey);
    const auto height = ReadInt(ini, section, HeightKey);
    // Any missing key, or a width or height of 0 or less, drops the whole geometry, so a collapsed
    // window is never restored. Left and top may be negative.
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return WindowGeometry{*left, *top, *width, *height};
}

FileStatus SaveWindowGeometry(const std::string& path, std::string_view section,
                              const WindowGeometry& geometry) {
    // Read afresh, so that what the last SaveConfig wrote stays as it is, in its encoding; a
    // file that cannot be read is not written over.
    const IniRead file = ReadIni(path);
    // A file that exists but cannot be read is never replaced by one holding only the geometry.
    if (!file.text) return file.failure;
    IniFile ini(file.text->text);
    ini.Set(section, LeftKey, std::to_string(geometry.left));
    ini.Set(section, TopKey, std::to_string(geometry.top));
    ini.Set(section, WidthKey, std::to_string(geometry.width));
    ini.Set(section, HeightKey, std::to_string(geometry.height));
    // The text is encoded as it was read, so every other line reaches the disk in the same
    // encoding.
    return ReplaceFileAtomically(path, EncodeIni(ini.Text(), file.text->encoding));
}

}  // namespace config
