#include "model/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace model {

namespace {

BoundedRead Refused(BoundedRead::Outcome outcome, int error = 0) {
    BoundedRead result;
    result.outcome = outcome;
    result.error = error;
    return result;
}

BoundedRead NotRegular(const struct stat& st) {
    return Refused(BoundedRead::Outcome::NotRegular, S_ISDIR(st.st_mode) ? EISDIR : 0);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

BoundedRead ReadBoundedFile(const std::string& path, std::size_t maxBytes) {
    using Outcome = BoundedRead::Outcome;
    // Looked at before it is opened, so that a device is never opened at all: opening a serial
    // line or a tape already does something to it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return Refused(errno == ENOENT ? Outcome::Missing : Outcome::Failed, errno);
    }
    if (!S_ISREG(st.st_mode)) return NotRegular(st);
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return Refused(Outcome::TooLarge);

    // The name may have been swapped for a FIFO or a device since: O_NONBLOCK keeps the open from
    // waiting, and what was opened is looked at again.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) return Refused(errno == ENOENT ? Outcome::Missing : Outcome::Failed, errno);
    if (::fstat(fd.Get(), &st) != 0) return Refused(Outcome::Failed, errno);
    if (!S_ISREG(st.st_mode)) return NotRegular(st);

    BoundedRead result;
    // A file that grows while it is read, or reports no size (as files of /proc do), is still
    // read no further than one byte past the limit.
    const std::size_t expected = static_cast<std::size_t>(st.st_size);
    result.bytes.resize(std::min(expected, maxBytes) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == result.bytes.size()) {
            if (got > maxBytes) return Refused(Outcome::TooLarge);
            result.bytes.resize(std::min(2 * got + 4096, maxBytes + 1));
        }
        const ssize_t n = ::read(fd.Get(), result.bytes.data() + got, result.bytes.size() - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return Refused(Outcome::Failed, errno);
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) return Refused(Outcome::TooLarge);
    result.bytes.resize(got);
    result.outcome = Outcome::Ok;
    return result;
}

}  // namespace model
