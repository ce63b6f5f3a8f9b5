#pragma once

#include <string>
#include <string_view>

// A file that lives in memory only and is reached by a path, so that code which reads a file by
// its name can be handed fuzzed bytes without a disk in the loop.
class MemoryFile {
public:
    explicit MemoryFile(const char* name);  // aborts when the kernel has no memfd
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Makes bytes the whole content of the file.
    void Replace(std::string_view bytes);
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};
