/*
 * Holds the master of a pseudo-terminal for tests. The constructor opens and unlocks the master,
 * makes the slave openable by any user, sets the master raw and creates an eventfd for stopping.
 * Send and TrySend write to the master. StartCollecting runs Collect on a thread that appends what
 * it reads under the mutex and then calls onData. StopCollecting signals the eventfd, joins the
 * thread and drains the counter. HangUp and the destructor stop the collector before closing the
 * master, so the thread never polls a closed descriptor.
 */
#include "PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {

[[noreturn]] void Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PtyPeer::PtyPeer() {
    // With O_NONBLOCK a full pty makes write fail with EAGAIN instead of blocking; Send then waits
    // in poll.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0) Fail("posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) Fail("grantpt");
    char name[64] = {};
    // ptsname_r fills the caller's buffer, so the test's threads do not share a static name
    // buffer.
    if (::ptsname_r(master_, name, sizeof name) != 0) Fail("ptsname_r");
    slavePath_ = name;
    // Lets a test open the slave as an ordinary user to see who is kept out.
    ::chmod(slavePath_.c_str(), 0666);
    // The master's own line discipline must pass the link's bytes through untouched.
    termios tio{};
    if (::tcgetattr(master_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
    }
    stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_ < 0) Fail("eventfd");
}

PtyPeer::~PtyPeer() {
    StopCollecting();
    if (master_ >= 0) ::close(master_);
    ::close(stop_);
}

void PtyPeer::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        // A write that returns 0, or fails with EAGAIN or EINTR, falls through to the poll and is
        // tried again.
        if (written < 0 && errno != EAGAIN && errno != EINTR) Fail("write to pty master");
        pollfd watch{master_, POLLOUT, 0};
        ::poll(&watch, 1, 100);
    }
}

bool PtyPeer::TrySend(std::string_view bytes) {
    // One write only, so a partial write still returns true.
    return ::write(master_, bytes.data(), bytes.size()) > 0;
}

void PtyPeer::StartCollecting(std::function<void()> onData) {
    onData_ = std::move(onData);
    collector_ = std::thread([this] { Collect(); });
}

void PtyPeer::StopCollecting() {
    if (!collector_.joinable()) return;
    const std::uint64_t one = 1;
    // Makes the eventfd counter nonzero, which wakes the collector's poll.
    [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
    collector_.join();
    std::uint64_t count = 0;
    // Resets the counter to zero, so a later StartCollecting does not see a stale stop signal.
    [[maybe_unused]] const auto read = ::read(stop_, &count, sizeof count);
}

std::string PtyPeer::Collected() const {
    std::lock_guard lock(mutex_);
    return collected_;
}

void PtyPeer::ClearCollected() {
    std::lock_guard lock(mutex_);
    collected_.clear();
}

void PtyPeer::HangUp() {
    StopCollecting();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PtyPeer::Collect() {
    char chunk[4096];
    for (;;) {
        pollfd watch[2] = {{master_, POLLIN, 0}, {stop_, POLLIN, 0}};
        // EINTR goes round the loop again; any other poll error ends the thread.
        if (::poll(watch, 2, -1) < 0 && errno != EINTR) return;
        // A stop signal wins even when data is waiting on the master.
        if (watch[1].revents != 0) return;
        const ssize_t got =
            (watch[0].revents & POLLIN) != 0 ? ::read(master_, chunk, sizeof chunk) : -1;
        if (got > 0) {
            {
                std::lock_guard lock(mutex_);
                collected_.append(chunk, static_cast<std::size_t>(got));
            }
            // onData runs after the lock is released, so it may call Collected without
            // deadlocking.
            if (onData_) onData_();
            continue;
        }
        // No slave open (between a close and the next open of the link): the master reports a
        // hang-up at once, so wait a little on the stop signal rather than spin.
        pollfd stop{stop_, POLLIN, 0};
        if (::poll(&stop, 1, 5) > 0) return;
    }
}
