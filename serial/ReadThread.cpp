#include "serial/ReadThread.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "serial/LinkStatus.h"
#include "serial/PortDevice.h"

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
                if (!delivery_.Run(port_.mainThread, port_.token, LinkStep::DeliverRequest, true))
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

    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) return Pass::Trouble;
    // One byte stays for the terminating zero; the rest waits for the next pass.
    const auto wanted = std::min(static_cast<std::size_t>(waiting), LinkBufferSize - 1);
    const ssize_t got = ::read(fd_, receive_, wanted);
    if (got < 0 && errno == EINTR) return Pass::Again;
    if (got <= 0) return Pass::Trouble;
    receive_[got] = '\0';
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
