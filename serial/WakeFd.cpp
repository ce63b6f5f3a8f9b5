#include "serial/WakeFd.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace serial {

WakeFd::WakeFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

WakeFd::~WakeFd() {
    ::close(fd_);
}

void WakeFd::Signal() {
    const std::uint64_t one = 1;
    // Only fails when the counter is about to overflow, and then it is readable anyway.
    [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

void WakeFd::Clear() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
}

bool WakeFd::WaitFor(int timeoutMs) const {
    pollfd watch{fd_, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&watch, 1, timeoutMs);
        if (ready >= 0) return ready > 0;
        // A signal cuts the wait short; waiting the full time again is harmless here.
        if (errno != EINTR) return false;
    }
}

}  // namespace serial
