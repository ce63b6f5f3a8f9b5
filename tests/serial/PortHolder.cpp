/*
 * Forks helper processes that act as other programs using a port device. PortHolder's child opens
 * the path, applies TIOCEXCL and/or flock as asked, reports over one pipe and then blocks on a
 * second pipe until the parent closes its end. The destructor closes that end and reaps the child.
 * OpenAsOrdinaryUser's child drops root, tries one open, and reports the result through its exit
 * status.
 */
#include "PortHolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Only async-signal-safe calls from here on: the test process has threads.
[[noreturn]] void HoldInChild(const char* path, bool exclusiveMode, bool lock, int ready[2],
                              int release[2]) {
    // The parent's ends: release must see end-of-file once the parent lets go.
    ::close(ready[0]);
    ::close(release[1]);
    // O_NONBLOCK keeps the open from waiting on modem lines; any failing step exits early without
    // writing the ready byte.
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) ::_exit(1);
    if (exclusiveMode && ::ioctl(fd, TIOCEXCL) != 0) ::_exit(2);
    if (lock && ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(3);
    const char held = 1;
    // The single byte tells the parent that the hold is in place.
    if (::write(ready[1], &held, 1) != 1) ::_exit(4);
    char ignored = 0;
    // read returns 0 at end-of-file once the parent closes its release end; only EINTR is retried.
    while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

void Reap(pid_t pid) {
    int status = 0;
    // Retries until the child is collected, so no zombie is left.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

PortHolder::PortHolder(const std::string& path, bool exclusiveMode, bool lock) {
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    pid_ = ::fork();
    // HoldInChild never returns, so only the parent runs past here.
    if (pid_ == 0) HoldInChild(path.c_str(), exclusiveMode, lock, ready, release);
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = 0;
    // The parent closed its copy of the write end first, so if the child exits early this read
    // sees end-of-file and holding_ becomes false instead of the read hanging.
    holding_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
}

PortHolder::~PortHolder() {
    // Closing release_ ends the child's read, so the waitpid that follows returns.
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) Reap(pid_);
}

OtherOpen OpenAsOrdinaryUser(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is dropped before the user, because a process that has given up root can no
        // longer change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) ::_exit(0);
        ::_exit(errno == EBUSY ? 1 : 2);
    }
    if (pid < 0) return OtherOpen::Failed;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit code to read and counts as Failed.
    if (!WIFEXITED(status)) return OtherOpen::Failed;
    switch (WEXITSTATUS(status)) {
        case 0:
            return OtherOpen::Opened;
        case 1:
            return OtherOpen::Busy;
        default:
            return OtherOpen::Failed;
    }
}
