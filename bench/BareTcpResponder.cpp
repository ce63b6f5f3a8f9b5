/*
 * Binds a listener to a kernel-chosen loopback port and starts one thread that serves a single
 * host: each read from that host is answered with the fixed reply. Port and Tid are set before the
 * constructor returns, because it spins until the thread has stored its id. The destructor signals
 * the eventfd, which ends both the wait for a host and the serving loop.
 */
#include "BareTcpResponder.h"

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

BareTcpResponder::BareTcpResponder(std::string reply) : reply_(std::move(reply)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || stop_ < 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("bench: bare TCP responder");
        std::exit(1);
    }
    // Binding to port 0 lets the kernel pick the port; getsockname reads back which one.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
    while (tid_.load() == 0)
        std::this_thread::yield();
}

BareTcpResponder::~BareTcpResponder() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(listener_);
    ::close(stop_);
}

void BareTcpResponder::Run() {
    tid_.store(::gettid());
    pollfd first[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
    // A failed poll, for example one cut short by a signal, is simply repeated.
    while (::poll(first, 2, -1) < 0) {
    }
    if (first[1].revents != 0) return;
    // Only this one host is ever accepted; a second connection stays in the backlog of one and is
    // never served.
    const int host = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (host < 0) return;
    NoDelay(host);
    char buffer[1000];
    for (;;) {
        pollfd watch[2] = {{host, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(watch, 2, -1) < 0) continue;
        if (watch[1].revents != 0) break;
        // A read of 0 means the host closed, which closes the socket and ends the thread; no new
        // host is taken after that.
        if (::read(host, buffer, sizeof buffer - 1) <= 0) break;
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE.
        [[maybe_unused]] const auto sent = ::send(host, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    }
    ::close(host);
}
