#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh folder of its own under the system's temporary folder, removed with everything in it
// when the test ends. Failures throw std::system_error, which fails the test that meets them.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "sondrix-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The full path of name in the folder.
    std::string File(std::string_view name) const;
    // Writes bytes exactly as given into name and returns the file's full path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    // Names of everything in the folder, sorted, to see that no temporary file is left behind.
    std::vector<std::string> Entries() const;

    // The same for any path, inside the folder or not.
    static void WriteFile(const std::string& path, std::string_view bytes);
    static std::string ReadFile(const std::string& path);

private:
    std::filesystem::path path_;
};
