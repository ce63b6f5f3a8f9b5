#include "serial/ReadThread.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "serial/LinkStatus.h"
#include "serial/PortDevice.h"

namespace serial {

void ReadThread::Start() {
    fd_ = port_.fd;
    thread_ = std::thread([this] { Execute(); });
}

void ReadThread::Join() {
    if (thread_.joinable()) thread_.join();
}

void ReadThread::Execute() {
    while (!port_.terminate) {
        switch (WaitAndRead()) {
            case Pass::Stop:
                return;
            case Pass::Again:
                break;
            case Pass::Trouble:
                if (!WaitForDevice()) return;
                break;
            case Pass::Delivered:
                if (!delivery_.Run(port_.mainThread, port_.target, LinkStep::DeliverRequest, true))
                    return;
                break;
        }
    }
}

ReadThread::Pass ReadThread::WaitAndRead() {
    pollfd watch[2] = {{fd_, POLLIN, 0}, {port_.stop.Fd(), POLLIN, 0}};
    if (::poll(watch, 2, -1) < 0) return errno == EINTR ? Pass::Again : Pass::Trouble;
    if (watch[1].revents != 0 || port_.terminate) return Pass::Stop;
    // Hung up or failed with nothing left to read: poll() would say so again at once.
    if ((watch[0].revents & POLLIN) == 0) return Pass::Trouble;

    std::size_t have = 0;
    const Pass first = ReadWaiting(have);
    if (first != Pass::Delivered) return first;
    return JoinRestOfText(have);
}

// Appends what waits on the port to the have bytes already in ReceiveBuffer. One byte always
// stays for the terminating zero; what does not fit waits for the next pass.
ReadThread::Pass ReadThread::ReadWaiting(std::size_t& have) {
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) return Pass::Trouble;
    const std::size_t room = LinkBufferSize - 1 - have;
    const auto wanted = std::min(static_cast<std::size_t>(waiting), room);
    const ssize_t got = ::read(fd_, receive_ + have, wanted);
    if (got < 0 && errno == EINTR) return Pass::Again;
    if (got <= 0) return Pass::Trouble;
    have += static_cast<std::size_t>(got);
    receive_[have] = '\0';
    return Pass::Delivered;
}

// A text that ends with a carriage return goes at once, so a request that arrives whole costs
// no waiting. Otherwise the reader waits up to TextSilenceMs after each piece for the next.
// A hang-up or a failing read ends the text early: it is delivered as it stands, and the next
// pass meets the trouble.
ReadThread::Pass ReadThread::JoinRestOfText(std::size_t have) {
    using Clock = std::chrono::steady_clock;
    constexpr auto silence = std::chrono::milliseconds(TextSilenceMs);
    auto quietUntil = Clock::now() + silence;
    while (have < LinkBufferSize - 1 && receive_[have - 1] != '\r') {
        // Once the silence is over, one more look without waiting: bytes that came while this
        // thread was not running belong to the text, whatever the scheduler did.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(quietUntil - Clock::now());
        pollfd watch[2] = {{fd_, POLLIN, 0}, {port_.stop.Fd(), POLLIN, 0}};
        const int ready = ::poll(watch, 2, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (watch[1].revents != 0 || port_.terminate) return Pass::Stop;
        if (ready == 0 || (watch[0].revents & POLLIN) == 0) break;
        const Pass more = ReadWaiting(have);
        if (more == Pass::Trouble) break;
        if (more == Pass::Delivered) quietUntil = Clock::now() + silence;
    }
    return Pass::Delivered;
}

// The device hung up (a pty whose master closed) or vanished (an adapter pulled out, EIO or
// ENXIO). Such a descriptor never recovers and poll() reports it at once, again and again, so
// the reader waits on the stop signal instead and looks at the device every ReattachPeriodMs.
// A peer that comes back does so as a new device put under the same name (a restarted socat
// re-points ports/comN, an adapter plugged in again gets a fresh node), so the reader gives the
// dead descriptor up and opens the name again once something new stands there. A name left as
// it was is not reopened: the pty number it leads to may meanwhile belong to someone else's
// terminal. False when the link is closing.
bool ReadThread::WaitForDevice() {
    for (;;) {
        if (port_.stop.WaitFor(ReattachPeriodMs)) return false;
        if (fd_ >= 0 && DeviceUsable(fd_)) return true;
        if (fd_ >= 0 && !ReleaseDevice()) continue;
        if (Reattach()) return true;
    }
}

// False while the writer is using the descriptor; its write fails quickly on a dead device.
bool ReadThread::ReleaseDevice() {
    {
        std::lock_guard lock(port_.mutex);
        if (port_.writing) return false;
        port_.fd = -1;
    }
    ClosePortDevice(fd_);
    fd_ = -1;
    return true;
}

bool ReadThread::Reattach() {
    const NameStamp name = StampOf(port_.devicePath);
    if (!name.exists || name == port_.openedName) return false;
    const OpenedPort opened = OpenPortDevice(port_.devicePath);
    if (opened.result != OpenResult::Opened) return false;
    if (!DeviceUsable(opened.fd)) {
        ClosePortDevice(opened.fd);
        return false;
    }
    port_.openedName = name;
    std::lock_guard lock(port_.mutex);
    port_.fd = opened.fd;
    fd_ = opened.fd;
    return true;
}

}  // namespace serial
