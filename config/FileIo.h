#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace config {

// Whole-file reading and replacing for the configuration file. A failure is told as a code; the
// windows word it for the operator (ui/OperatorTexts.h).

// Why a file could not be read or written.
enum class FileError : std::uint8_t {
    None,
    NoAccess,            // EACCES, EPERM
    ReadOnlyFileSystem,  // EROFS
    NoSpace,             // ENOSPC, EDQUOT
    SizeLimit,           // EFBIG: past the size this process may write
    FolderMissing,       // ENOENT, ENOTDIR
    FolderInPlace,       // EISDIR: a folder stands where the file should be
    InputOutput,         // EIO
    NotRegularFile,      // a FIFO, a device
    TooLarge,            // past what the reader takes
    WriteProtected,      // no write permission for this process, or no write bit at all
    UnknownEncoding,     // Sondrix.ini in an encoding that could not be written back as it was
    TooManyLines,        // Sondrix.ini past its line limit
    Other,               // any other errno, which the system words (errnum)
};

struct FileStatus {
    FileError error = FileError::None;
    int errnum = 0;  // the errno behind Other

    bool Ok() const { return error == FileError::None; }
    bool operator==(const FileStatus&) const = default;
};

struct FileReadResult {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Missing;
    std::string bytes;   // the file's contents when Ok
    FileStatus failure;  // why it failed when Failed
};

// Reads a regular file of at most maxBytes. A folder, FIFO or device and a larger file are
// Failed, without waiting for a writer and without reading past the limit.
FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes);

// Writes bytes to a new file beside path, flushes it to the disk and renames it over path, so
// the file is either the old one or the new one, never a mixture. A file that is write-protected
// (no write permission for this process, or no write bit at all, which holds even for root, as
// a read-only attribute would) or is not a regular file is left alone. A symbolic link stays a
// link: the file it points to is replaced. Returns why it failed, if it did; on failure no file
// is changed and the temporary file is removed.
//
// The temporary file is created readable by its owner only and takes the old file's mode just
// before the rename, so that a file others may not read is never readable by them while it is
// written. A file that may be written in a folder that may not (no temporary file can be made
// there) is written in place instead: it is no longer replaced whole or not at all, but it is
// saved. Should that write fail part way, the old text is put back as far as the disk allows.
FileStatus ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Called, when set, with each temporary file of ReplaceFileAtomically (its name and descriptor)
// once the new text is in it and before it takes the old file's mode: tests look at it there.
using TemporaryFileHook = std::function<void(const std::string& path, int fd)>;
void SetTemporaryFileHook(TemporaryFileHook hook);

}  // namespace config
