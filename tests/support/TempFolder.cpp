/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp, hands out paths
 * inside it, and writes and reads files byte for byte. The destructor deletes the whole tree.
 * Setup and write failures throw std::system_error, while cleanup never throws.
 */
#include "support/TempFolder.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

TempFolder::TempFolder(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp fills in the trailing XXXXXX in place, which is why the pattern is a mutable string
    // passed through data().
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Removal errors are swallowed so that a destructor running during unwinding does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(std::string_view name) const {
    return (path_ / name).string();
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
    const std::string file = File(name);
    WriteFile(file, bytes);
    return file;
}

std::vector<std::string> TempFolder::Entries() const {
    std::vector<std::string> names;
    // directory_iterator gives no set order, so the names are sorted before a test compares them.
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void TempFolder::WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is closed before the check so that a failed final flush also counts as a failure.
    out.close();
    if (!out) throw std::system_error(errno, std::generic_category(), "cannot write " + path);
}

std::string TempFolder::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
