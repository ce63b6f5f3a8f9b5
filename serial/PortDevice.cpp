#include "serial/PortDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "model/Settings.h"

using namespace model;

namespace serial {

namespace {

constexpr int DeviceOpenFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The line settings are complete rather than edited, so nothing a previous user of the device
// left behind (speed, parity, flow control, echo) survives.
void MakeLineSettings(termios& tio) {
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag = CS8 | CREAD | CLOCAL;
    for (cc_t& c : tio.c_cc)
        c = 0;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
}

// tcsetattr succeeds when any part of the request was taken, so the result is read back.
bool LineSettingsTaken(int fd) {
    termios now{};
    if (::tcgetattr(fd, &now) != 0) return false;
    const tcflag_t frame = CSIZE | PARENB | CSTOPB | CRTSCTS;
    return (now.c_cflag & frame) == CS8 && (now.c_iflag & (IXON | IXOFF)) == 0 &&
           ::cfgetispeed(&now) == B9600 && ::cfgetospeed(&now) == B9600;
}

}  // namespace

std::string ComDevicePath(const std::string& programDir, unsigned port) {
    if (port == 0) return {};
    std::string folder = programDir.empty() ? std::string(".") : programDir;
    if (folder.back() != '/') folder += '/';
    folder += "ports";
    if (IsFolder(folder)) return folder + "/com" + std::to_string(port);
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::vector<unsigned> ProbeComPorts(const std::string& programDir) {
    std::vector<unsigned> free;
    for (unsigned port = 1; port <= MaxComPort; ++port) {
        const int fd = ::open(ComDevicePath(programDir, port).c_str(), DeviceOpenFlags);
        if (fd < 0) continue;
        // Whoever holds the port keeps the lock; closing gives ours back at once.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) free.push_back(port);
        ::close(fd);
    }
    return free;
}

NameStamp StampOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    return {true, static_cast<unsigned long long>(info.st_dev),
            static_cast<unsigned long long>(info.st_ino),
            static_cast<long long>(info.st_ctim.tv_sec), info.st_ctim.tv_nsec};
}

OpenedPort OpenPortDevice(const std::string& path) {
    const int fd = ::open(path.c_str(), DeviceOpenFlags);
    if (fd < 0) return {-1, OpenResult::CannotOpen};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return {-1, OpenResult::CannotOpen};
    }
    ::ioctl(fd, TIOCEXCL);

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ClosePortDevice(fd);
        return {-1, OpenResult::CannotReadSettings};
    }
    MakeLineSettings(tio);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0 || !LineSettingsTaken(fd)) {
        ClosePortDevice(fd);
        return {-1, OpenResult::CannotSetSettings};
    }
    // A pty has no modem lines; a real port has, and the host must not see them raised.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    // Purged after the settings: bytes that came in at the old speed are noise.
    ::tcflush(fd, TCIOFLUSH);
    return {fd, OpenResult::Opened};
}

void ClosePortDevice(int fd) {
    if (fd < 0) return;
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

bool AbortOutput(int fd) {
    int queued = 0;
    if (fd < 0 || ::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return false;
    return ::tcflush(fd, TCOFLUSH) == 0;
}

bool DeviceUsable(int fd) {
    pollfd watch{fd, POLLIN, 0};
    if (::poll(&watch, 1, 0) < 0) return false;
    return (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

}  // namespace serial
