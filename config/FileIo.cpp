#include "config/FileIo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "model/BoundedFile.h"

using namespace model;

namespace config {

namespace {

FileStatus Reason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return {FileError::NoAccess};
        case EROFS:
            return {FileError::ReadOnlyFileSystem};
        case ENOSPC:
        case EDQUOT:
            return {FileError::NoSpace};
        case EFBIG:
            return {FileError::SizeLimit};
        case ENOENT:
        case ENOTDIR:
            return {FileError::FolderMissing};
        case EISDIR:
            return {FileError::FolderInPlace};
        case EIO:
            return {FileError::InputOutput};
        default:
            return {FileError::Other, error};
    }
}

constexpr FileStatus NotARegularFile{FileError::NotRegularFile};

TemporaryFileHook& Hook() {
    static TemporaryFileHook hook;
    return hook;
}

// A write at offset that the kernel may split or interrupt.
bool WriteAll(int fd, std::string_view bytes, off_t offset = 0) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

bool ReadAll(int fd, std::string& bytes) {
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

// For a file that may be written in a folder that may not. The new text goes over the old one
// and the file is then cut to its length, rather than cut first: the file is never empty on the
// way, and a save cut short by a crash leaves the whole new text at its head, whose keys are the
// ones read (the first of repeated sections and keys counts). A write that fails puts the old
// text back.
FileStatus WriteInPlace(const std::string& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Reason(errno);
    struct stat st {};
    std::string old;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NotARegularFile;
    }
    old.resize(static_cast<std::size_t>(st.st_size));
    if (!ReadAll(fd, old)) {
        const int error = errno;
        ::close(fd);
        return Reason(error);
    }
    const auto size = static_cast<off_t>(bytes.size());
    if (WriteAll(fd, bytes) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0) {
        return ::close(fd) == 0 ? FileStatus{} : Reason(errno);
    }
    const int error = errno;
    if (WriteAll(fd, old)) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(old.size()));
    }
    ::fsync(fd);
    ::close(fd);
    return Reason(error);
}

std::string ResolveLink(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;  // a dangling link: the save replaces the link itself
    std::string resolved(real);
    std::free(real);
    return resolved;
}

void SyncFolder(const std::string& folder) {
    // The rename has happened; a folder that cannot be synced does not undo the save.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A save killed half way (kill -9, a power cut) leaves its temporary file behind. Such a file
// names the process that wrote it; once that process is gone, the file is of no use to anyone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = "." + name + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (!file.starts_with(prefix) || !file.ends_with(".tmp")) continue;
        const std::string rest = file.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        if (dot == 0 || dot == std::string::npos || rest.find_first_not_of("0123456789") != dot ||
            dot > 9) {
            continue;
        }
        const long pid = std::stol(rest.substr(0, dot));
        if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

}  // namespace

FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    using Outcome = BoundedRead::Outcome;
    BoundedRead file = ReadBoundedFile(path, maxBytes);
    FileReadResult result;
    switch (file.outcome) {
        case Outcome::Ok:
            result.status = FileReadResult::Status::Ok;
            result.bytes = std::move(file.bytes);
            return result;
        case Outcome::Missing:
            result.status = FileReadResult::Status::Missing;
            result.failure = Reason(file.error);
            return result;
        case Outcome::NotRegular:
            result.failure = file.error == EISDIR ? Reason(EISDIR) : NotARegularFile;
            break;
        case Outcome::TooLarge:
            result.failure = {FileError::TooLarge};
            break;
        case Outcome::Failed:
            result.failure = Reason(file.error);
            break;
    }
    result.status = FileReadResult::Status::Failed;
    return result;
}

void SetTemporaryFileHook(TemporaryFileHook hook) {
    Hook() = std::move(hook);
}

FileStatus ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = ResolveLink(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Reason(errno);
    if (exists) {
        if (S_ISDIR(old.st_mode)) return Reason(EISDIR);
        if (!S_ISREG(old.st_mode)) return NotARegularFile;
        const bool anyWriteBit = (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
        if (!anyWriteBit || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return {FileError::WriteProtected};
        }
    }

    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    RemoveStaleTemporaries(folder, name);

    // The temporary name is unique to this process and call; O_EXCL refuses a leftover one.
    // A new file gets the usual mode at once; one that replaces a file is its owner's alone until
    // it has the old file's mode.
    static std::atomic<unsigned> counter{0};
    const mode_t createMode = exists ? 0600 : 0666;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder + "/." + name + "." + std::to_string(::getpid()) + "." +
               std::to_string(counter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST) {
            // The folder takes no new file, but the file itself may be written.
            return exists ? WriteInPlace(target, bytes) : Reason(errno);
        }
    }
    if (fd < 0) return Reason(EEXIST);

    const auto fail = [&](int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Reason(error);
    };
    if (!WriteAll(fd, bytes)) return fail(errno);
    if (Hook()) Hook()(temp, fd);
    if (exists) {
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Root gives the file back to its owner; for anyone else this fails harmlessly and
            // the new file belongs to the user who saved it. Before the mode, which a change of
            // owner may clear bits of, and so that the group's bits never apply to another group.
            [[maybe_unused]] const int chowned = ::fchown(fd, old.st_uid, old.st_gid);
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
    }
    if (::fsync(fd) != 0) return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    SyncFolder(folder);
    return {};
}

}  // namespace config
