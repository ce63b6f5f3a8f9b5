#include "TcpHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Skipped when no application object exists, so the waits also work in tests without one.
void Pump() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace

TcpHost::TcpHost(std::uint16_t port, int receiveBuffer) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    // Set before connect so that the smaller buffer applies to the connection from its start.
    if (receiveBuffer > 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in address = Loopback(port);
    // A listening loopback socket completes the handshake in the kernel: connect does not wait
    // for the program.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Close();
}

TcpHost::~TcpHost() {
    Close();
}

// Leaves fd_ at -1, so a second Close does nothing and Connected turns false.
void TcpHost::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string TcpHost::Address() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // Returns empty when the socket is closed or its local address cannot be read.
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

void TcpHost::Write(std::string_view text) {
    while (!text.empty() && fd_ >= 0) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE. A
        // failed or zero send drops the rest of the text.
        const ssize_t written = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool TcpHost::ReadSome(int waitMs) {
    if (fd_ < 0 || ended_) return false;
    // One receive per call: it waits up to waitMs for data and takes at most 4096 bytes, returning
    // true only when bytes arrived.
    pollfd watch{fd_, POLLIN, 0};
    if (::poll(&watch, 1, waitMs) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    // 0 bytes means the peer closed. EAGAIN and EINTR only mean nothing was read this time, and
    // any other error also ends the connection.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        ended_ = true;
        return false;
    }
    if (got > 0) pending_.append(buffer, static_cast<std::size_t>(got));
    return got > 0;
}

std::string TcpHost::ReadFrame(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The frame is cut after its first CR and the bytes after it stay for the next call; for
        // example, "A\rB" returns "A\r" and keeps "B".
        const std::size_t end = pending_.find('\r');
        if (end != std::string::npos) {
            std::string frame = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
            return frame;
        }
        // On timeout or end, the partial text is handed back and pending_ is emptied, so Silent is
        // true only if nothing arrived at all.
        if (deadline.hasExpired() || ended_) {
            std::string partial;
            partial.swap(pending_);
            return partial;
        }
        Pump();
        ReadSome(2);
    }
}

std::string TcpHost::Ask(std::string_view request, int timeoutMs) {
    Write(request);
    return ReadFrame(timeoutMs);
}

bool TcpHost::ClosedByPeer(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!ended_ && !deadline.hasExpired()) {
        Pump();
        ReadSome(2);
    }
    return ended_;
}

std::string TcpHost::TakeAll(int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    // Waits the whole waitMs even if data arrives early, so that everything sent in that time is
    // gathered.
    while (!deadline.hasExpired()) {
        Pump();
        ReadSome(2);
    }
    std::string all;
    all.swap(pending_);
    return all;
}

std::uint16_t FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    // Binding to port 0 lets the kernel pick a free port. The socket is closed afterwards, and 0
    // is returned if bind or getsockname fails.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

void PumpEvents(int ms) {
    // Runs a nested loop for the whole period, unlike Pump, which only handles what is already
    // queued.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
