/*
 * Connects to a loopback port with Nagle off and retries until a deadline, so it can wait for a
 * program that is still starting. ReadFrame buffers received bytes and returns one CR-terminated
 * frame at a time, or an empty string on timeout or close. FreeLoopbackPort asks the kernel for an
 * unused port and then releases it.
 */
#include "BenchTcpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void NoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

BenchTcpClient::BenchTcpClient(std::uint16_t port, Clock::time_point deadline) {
    const sockaddr_in address = Loopback(port);
    // Tries again every 20 ms; if the deadline passes first, fd_ stays -1 and Connected is false.
    while (Clock::now() < deadline) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            NoDelay(fd_);
            return;
        }
        ::close(fd_);
        fd_ = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

BenchTcpClient::~BenchTcpClient() {
    if (fd_ >= 0) ::close(fd_);
}

void BenchTcpClient::Write(std::string_view bytes) {
    // On a socket that never connected nothing is sent; a failed send drops the rest of the bytes.
    while (!bytes.empty() && fd_ >= 0) {
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::string BenchTcpClient::ReadFrame(Clock::time_point deadline) {
    for (;;) {
        const std::size_t end = pending_.find('\r');
        if (end != std::string::npos) {
            std::string frame = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
            return frame;
        }
        // The truncation turns 0.9 ms left into 0, which ends the read as a timeout.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || fd_ < 0) return {};
        pollfd watch{fd_, POLLIN, 0};
        // A poll timeout or interruption loops back, recomputes the time left and returns once it
        // reaches 0.
        if (::poll(&watch, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[1024];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        // A peer that closed gives the same empty result as a timeout.
        if (got <= 0) return {};
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

// Returns 0 when bind or getsockname fails; the socket is closed, so the port is only known to be
// free at that moment.
std::uint16_t FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}
