#include "config/FileIo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::string Reason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "нет доступа";
        case EROFS:
            return "файловая система только для чтения";
        case ENOSPC:
        case EDQUOT:
            return "нет места на диске";
        case EFBIG:
            return "превышен допустимый размер файла";
        case ENOENT:
        case ENOTDIR:
            return "папка не найдена";
        case EISDIR:
            return "на месте файла находится папка";
        case EIO:
            return "ошибка ввода-вывода";
        default:
            return std::strerror(error);
    }
}

// A write that the kernel may split or interrupt.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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

FileReadResult ReadWholeFile(const std::string& path) {
    FileReadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status =
            errno == ENOENT ? FileReadResult::Status::Missing : FileReadResult::Status::Failed;
        result.reason = Reason(errno);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        result.bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = FileReadResult::Status::Failed;
            result.reason = Reason(errno);
            result.bytes.clear();
            ::close(fd);
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.status = FileReadResult::Status::Ok;
    return result;
}

std::string ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = ResolveLink(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Reason(errno);
    if (exists) {
        if (S_ISDIR(old.st_mode)) return Reason(EISDIR);
        if (!S_ISREG(old.st_mode)) return "это не обычный файл";
        const bool anyWriteBit = (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
        if (!anyWriteBit || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return "файл защищён от записи";
        }
    }

    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    RemoveStaleTemporaries(folder, name);

    // The temporary name is unique to this process and call; O_EXCL refuses a leftover one.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder + "/." + name + "." + std::to_string(::getpid()) + "." +
               std::to_string(counter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Reason(errno);
    }
    if (fd < 0) return Reason(EEXIST);

    const auto fail = [&](int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Reason(error);
    };
    if (!WriteAll(fd, bytes)) return fail(errno);
    if (exists) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Root gives the file back to its owner; for anyone else this fails harmlessly and
            // the new file belongs to the user who saved it.
            [[maybe_unused]] const int chowned = ::fchown(fd, old.st_uid, old.st_gid);
        }
    }
    if (::fsync(fd) != 0) return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    SyncFolder(folder);
    return {};
}
