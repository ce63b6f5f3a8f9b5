#pragma once

#include <string>
#include <string_view>

// Whole-file reading and replacing for the configuration file. Reasons are short Russian texts
// (UTF-8) for the operator, such as "нет места на диске".

struct FileReadResult {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Missing;
    std::string bytes;   // the file's contents when Ok
    std::string reason;  // why it failed when Failed
};

FileReadResult ReadWholeFile(const std::string& path);

// Writes bytes to a new file beside path, flushes it to the disk and renames it over path, so
// the file is either the old one or the new one, never a mixture. A file that is write-protected
// (no write permission for this process, or no write bit at all, which holds even for root, as
// a read-only attribute would) or is not a regular file is left alone. A symbolic link stays a
// link: the file it points to is replaced. Returns an empty text on success, otherwise the
// reason; on failure no file is changed and the temporary file is removed.
std::string ReplaceFileAtomically(const std::string& path, std::string_view bytes);
