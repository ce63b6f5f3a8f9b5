/*
 * Holds the serial device the host tool talks through. Open refuses a device another program holds
 * by flock or TIOCEXCL, then claims TIOCEXCL itself and sets the line raw at 9600 8N1. Send and
 * Receive share pending_, the bytes read past the end of one frame: Receive starts from them, and
 * Send drops them with the kernel's input queue before each request. Close clears the exclusive
 * flag only when this object set it, and resets all state so Open can be called again.
 */
#include "tools/HostPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hosttool {

HostPort::~HostPort() {
    Close();
}

void HostPort::Close() {
    // Does nothing when no device is open, so the destructor running after an explicit Close
    // changes nothing.
    if (fd_ < 0) return;
    // A pty keeps TIOCEXCL after its last close while its master lives, and would refuse every
    // later opener but root.
    if (exclusive_) ioctl(fd_, TIOCNXCL);
    close(fd_);
    fd_ = -1;
    exclusive_ = false;
    pending_.clear();
}

HostPort::OpenStatus HostPort::Open(const std::string& path, std::string& message) {
    Close();
    const std::string inUse = path + " is in use by another program; end that one first";
    // O_NONBLOCK keeps open from waiting on modem lines and makes reads and writes return EAGAIN,
    // which Send and Receive wait out with poll. O_NOCTTY keeps the device from becoming the
    // controlling terminal.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        // EBUSY: another program set TIOCEXCL.
        const bool busy = errno == EBUSY;
        message = busy ? inUse : "cannot open " + path + ": " + std::strerror(errno);
        return busy ? OpenStatus::InUse : OpenStatus::Failed;
    }
    // The same locks as picocom and other serial tools take.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        message = busy ? inUse : "cannot lock " + path + ": " + std::strerror(errno);
        Close();
        return busy ? OpenStatus::InUse : OpenStatus::Failed;
    }
    // Root passes another holder's TIOCEXCL at open; it is read back instead.
    int held = 0;
    if (ioctl(fd_, TIOCGEXCL, &held) == 0 && held) {
        message = inUse;
        Close();
        return OpenStatus::InUse;
    }
    // exclusive_ records whether TIOCEXCL took, so Close only clears a flag this port set.
    exclusive_ = ioctl(fd_, TIOCEXCL) == 0;

    termios tio{};
    // tcgetattr fails on anything that is not a terminal, which is how a wrong path is caught
    // here.
    if (tcgetattr(fd_, &tio) != 0) {
        message = path + " is not a serial line: " + std::strerror(errno);
        Close();
        return OpenStatus::Failed;
    }
    // Raw mode, then 8 data bits, no parity, one stop bit, and no RTS/CTS or XON/XOFF flow
    // control. CLOCAL ignores modem status lines and CREAD enables the receiver.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) {
        message = "cannot set 9600 8N1 on " + path + ": " + std::strerror(errno);
        Close();
        return OpenStatus::Failed;
    }
    return OpenStatus::Opened;
}

bool HostPort::Send(const std::string& frame) {
    // Dropping queued input and the bytes held from the last Receive keeps a late reply to an
    // earlier request from being read as this one's.
    tcflush(fd_, TCIFLUSH);
    pending_.clear();
    std::size_t done = 0;
    while (done < frame.size()) {
        // write may take only part of the frame. On EAGAIN the loop waits up to one second for
        // room, and a second without room, or a poll error, fails the send.
        const ssize_t n = write(fd_, frame.data() + done, frame.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0) return false;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

std::string HostPort::Receive(std::chrono::milliseconds timeout, bool& interrupted) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    std::string got;
    // Bytes held back after the previous frame are searched first, before anything new is read.
    got.swap(pending_);
    interrupted = false;
    for (;;) {
        // A frame is complete once the CR behind its "*" is in.
        const std::size_t star = got.find('*');
        // The CR is searched only after the '*', so a CR earlier in the buffer does not end the
        // frame.
        const std::size_t end = star == std::string::npos ? star : got.find('\r', star);
        if (end != std::string::npos) {
            // For got "@...*\r@01", the frame through the CR is returned and "@01" waits for the
            // next call.
            pending_ = got.substr(end + 1);
            got.resize(end + 1);
            return got;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return got;
        pollfd p{fd_, POLLIN, 0};
        // duration_cast truncates, so with 5.7 ms left poll waits 6 and does not wake just short
        // of the deadline.
        const int r = poll(&p, 1, static_cast<int>(left.count()) + 1);
        if (r < 0 && errno == EINTR) {
            interrupted = true;
            return got;
        }
        // A poll timeout goes round again, where the left check then returns what has arrived.
        if (r <= 0) continue;
        char buf[1024];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The other end hung up: nothing more will come before the deadline.
            return got;
        }
    }
}

}  // namespace hosttool
