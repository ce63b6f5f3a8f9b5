/*
 * Opens a pseudo-terminal master, unlocks its slave for the program to open, and sets the master
 * raw so that bytes pass through unchanged. Reads gather bytes in pending_ and hand them out one
 * CR-terminated frame at a time. Each wait is bounded by the caller's deadline. HangUp, which the
 * destructor also calls, closes the master so the slave side sees the line drop.
 */
#include "BenchPty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

BenchPty::BenchPty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[64] = {};
    // Any failure in the posix_openpt, grantpt, unlockpt, ptsname_r sequence ends the whole
    // benchmark with status 1.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        std::perror("bench: pseudo-terminal");
        std::exit(1);
    }
    slavePath_ = name;
    termios tio{};
    if (::tcgetattr(master_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
    }
}

BenchPty::~BenchPty() {
    HangUp();
}

void BenchPty::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        // An interrupted write is retried; any other failure, or a write of zero, drops the rest
        // of the bytes.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool BenchPty::WaitReadable(Clock::time_point deadline) {
    for (;;) {
        // Rounding up keeps a deadline 0.3 ms away as a 1 ms poll rather than a zero-timeout spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) return false;
        pollfd watch{master_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready > 0 && (watch.revents & POLLIN) != 0) return true;
        // No slave open yet: the master reports a hang-up at once, so look again a little later.
        if (ready > 0) ::usleep(1000);
        if (ready < 0 && errno != EINTR) return false;
    }
}

std::string BenchPty::ReadFrame(Clock::time_point deadline) {
    for (;;) {
        // Bytes after the CR stay in pending_ for the next call, so two frames that arrive in one
        // read are both returned.
        const std::size_t end = pending_.find('\r');
        if (end != std::string::npos) {
            std::string frame = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
            return frame;
        }
        if (!WaitReadable(deadline)) return {};
        char chunk[1024];
        // A failed read appends nothing and goes back to waiting until the deadline.
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n > 0) pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

void BenchPty::HangUp() {
    // Setting -1 makes a second HangUp, such as the one in the destructor, do nothing.
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}
