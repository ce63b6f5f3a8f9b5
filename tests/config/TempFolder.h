/*
 * Gives each test its own folder, made under gtest's temporary directory and deleted with all its
 * contents when the object is destroyed. Tests build file paths in it with File, and write or read
 * whole files as raw bytes. Entries lists what is left, so a test can check that a save leaves no
 * temporary file behind.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the random name over the X's inside the buffer itself. If it fails, the
        // test is marked failed but goes on with the unchanged pattern.
        std::string pattern = testing::TempDir() + "sondrix-config-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // This overload reports an error instead of throwing, since a destructor must not throw.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the same folder a second time.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    static void Write(const std::string& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        // ASSERT_TRUE only returns from this helper; the calling test goes on after the failure is
        // recorded.
        ASSERT_TRUE(out.good()) << file;
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Names of everything in the folder, to see that no temporary file is left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            names.push_back(e.path().filename().string());
        }
        // directory_iterator gives no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};
