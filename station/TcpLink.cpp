#include "station/TcpLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

using namespace model;
using namespace serial;

namespace station {

namespace {

constexpr int ListenQueue = 4;

// The local address to listen on, IPv4 or IPv6 text; false for anything else (a host name too:
// resolving one could block the program and could name several addresses).
bool MakeAddress(const TcpLine& line, sockaddr_storage& address, socklen_t& length) {
    address = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    if (::inet_pton(AF_INET, line.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(line.port);
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET6, line.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(line.port);
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        return std::string(text) + ':' + std::to_string(ntohs(v4->sin_port));
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    return '[' + std::string(text) + "]:" + std::to_string(ntohs(v6->sin6_port));
}

void SetOption(int fd, int level, int name, int value) {
    ::setsockopt(fd, level, name, &value, sizeof value);
}

// Options of a host's socket; one the kernel refuses leaves the line working, only less watchful.
void SetHostOptions(int fd) {
    SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, TcpLink::KeepIdleS);
    SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, TcpLink::KeepIntervalS);
    SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, TcpLink::KeepCount);
    SetOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, TcpLink::UserTimeoutMs);
    // A reply is one small write that the host waits for: it goes at once.
    SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
    SetOption(fd, SOL_SOCKET, SO_SNDBUF, TcpLink::SendBufferBytes);
}

void CloseSocket(int& fd) {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
}

}  // namespace

TcpLink::TcpLink(TcpLinkHooks hooks) : hooks_(std::move(hooks)) {
    silence_.setSingleShot(true);
    silence_.setTimerType(Qt::PreciseTimer);
    silence_.setInterval(TextSilenceMs);
    QObject::connect(&silence_, &QTimer::timeout, &silence_, [this] {
        ++callbacks_;
        SilenceEnded();
        --callbacks_;
    });
    acceptPause_.setSingleShot(true);
    acceptPause_.setInterval(AcceptPauseMs);
    QObject::connect(&acceptPause_, &QTimer::timeout, &acceptPause_, [this] {
        if (accept_) accept_->setEnabled(true);
    });
    backlog_.reserve(MaxBacklog);
}

TcpLink::~TcpLink() {
    ComClose();
}

bool TcpLink::ComOpen(const TcpLine& line) {
    ComClose();
    sockaddr_storage address{};
    socklen_t length = 0;
    if (!MakeAddress(line, address, length)) {
        ShowStatus(LinkStatus::CannotOpen);
        return false;
    }
    int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ShowStatus(LinkStatus::CannotOpen);
        return false;
    }
    // A port just closed by this or an earlier run (connections in TIME_WAIT) opens again at once.
    SetOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(fd, ListenQueue) != 0) {
        CloseSocket(fd);
        ShowStatus(LinkStatus::CannotOpen);
        return false;
    }
    listener_ = fd;
    accept_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(accept_.get(), &QSocketNotifier::activated, accept_.get(), [this] {
        ++callbacks_;
        TakeConnections();
        --callbacks_;
    });
    ShowStatus(LinkStatus::Opened);
    return true;
}

void TcpLink::ComClose() {
    silence_.stop();
    acceptPause_.stop();
    if (host_ >= 0) {
        const std::string address = hostAddress_;
        DropHost();
        Event(TcpHostEvent::Disconnected, address);
    }
    Retire(accept_);
    CloseSocket(listener_);
}

std::uint16_t TcpLink::LocalPort() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (listener_ < 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
}

// One host at a time, as on a serial line: a connection while one is served is closed at once,
// so that two hosts never talk over each other.
void TcpLink::TakeConnections() {
    while (listener_ >= 0) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors the connection stays queued and the socket stays readable:
            // accepting rests a while rather than spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                accept_->setEnabled(false);
                acceptPause_.start();
            }
            return;
        }
        std::string address = AddressText(peer);
        if (host_ >= 0) {
            ::close(fd);
            Event(TcpHostEvent::Refused, address);
            continue;
        }
        AttachHost(fd, std::move(address));
    }
}

void TcpLink::AttachHost(int fd, std::string address) {
    SetHostOptions(fd);
    host_ = fd;
    hostAddress_ = std::move(address);
    hostShown_ = LinkStatusShown::HostAddress(hostAddress_);
    ++session_;
    have_ = 0;
    backlog_.clear();
    read_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(read_.get(), &QSocketNotifier::activated, read_.get(), [this] {
        ++callbacks_;
        ReadHost();
        --callbacks_;
    });
    write_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    write_->setEnabled(false);
    QObject::connect(write_.get(), &QSocketNotifier::activated, write_.get(), [this] {
        ++callbacks_;
        Flush();
        --callbacks_;
    });
    const std::string shown = hostAddress_;
    Event(TcpHostEvent::Connected, shown);
    if (host_ == fd) ShowStatus(LinkStatusShown::HostAddress(shown));
}

// Reads what waits (one byte of the buffer stays for the terminating zero). A text that ends with
// a carriage return, or fills the buffer, goes at once; otherwise the silence decides. At most one
// text per call: the notifier comes back for the rest, so a host that floods the line cannot keep
// the timers and windows waiting.
void TcpLink::ReadHost() {
    if (host_ < 0) return;
    if (delivering_) {
        // The hook is running a loop of its own: the bytes wait, and the notifier with them.
        read_->setEnabled(false);
        return;
    }
    for (;;) {
        const ssize_t got = ::read(host_, receive_.data() + have_, LinkBufferSize - 1 - have_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) {
            HostGone();
            return;
        }
        have_ += static_cast<std::size_t>(got);
        if (have_ < LinkBufferSize - 1 && receive_[have_ - 1] != '\r') {
            silence_.start();
            continue;
        }
        Deliver();
        return;
    }
}

// Once the silence is over, one more look: bytes that came while the loop was busy elsewhere
// belong to the text. Only when none came is it delivered.
void TcpLink::SilenceEnded() {
    const std::uint64_t session = session_;
    ReadHost();
    if (session_ == session && host_ >= 0 && have_ > 0 && !silence_.isActive()) Deliver();
}

void TcpLink::Deliver() {
    silence_.stop();
    if (have_ == 0) return;
    receive_[have_] = '\0';
    std::memcpy(delivery_.data(), receive_.data(), have_ + 1);
    // As on the serial line, a text ends at its first zero byte.
    const std::size_t length = ::strnlen(delivery_.data(), have_);
    have_ = 0;
    delivering_ = true;
    struct Done {
        TcpLink& link;
        std::uint64_t session;
        ~Done() {
            link.delivering_ = false;
            if (link.session_ == session && link.read_) link.read_->setEnabled(true);
        }
    } done{*this, session_};
    if (hooks_.DeliverRequest) hooks_.DeliverRequest(std::string_view(delivery_.data(), length));
}

// The host closed its end or its connection failed (reset, keepalive gave up). What it sent
// before is delivered as it stands, as a serial line's hang-up does, and the line is free.
void TcpLink::HostGone() {
    const std::uint64_t session = session_;
    const std::string address = hostAddress_;
    Deliver();
    if (session_ != session) return;
    DropHost();
    Event(TcpHostEvent::Disconnected, address);
    if (session_ == session + 1 && host_ < 0) ShowStatus(LinkStatus::Opened);
}

void TcpLink::DropHost() {
    silence_.stop();
    Retire(read_);
    Retire(write_);
    CloseSocket(host_);
    hostAddress_.clear();
    hostShown_ = LinkStatusShown();
    have_ = 0;
    backlog_.clear();
    ++session_;
}

void TcpLink::ComWrite(std::string_view reply) {
    if (host_ < 0) return;
    // The serial writer sends at most 999 bytes, up to the first zero byte.
    reply = reply.substr(0, std::min(reply.size(), LinkBufferSize - 1));
    reply = reply.substr(0, ::strnlen(reply.data(), reply.size()));
    if (!backlog_.empty()) {
        if (backlog_.size() + reply.size() > MaxBacklog) {
            ShowStatus(LinkStatus::WriteFailed);
            return;
        }
        backlog_.append(reply);
        return;
    }
    ssize_t sent = 0;
    do {
        sent = ::send(host_, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        // The host is gone; reading finds that out and frees the line.
        ShowStatus(LinkStatus::WriteFailed);
        return;
    }
    const auto taken = static_cast<std::size_t>(std::max<ssize_t>(sent, 0));
    if (taken == reply.size()) {
        ShowStatus(hostShown_);
        return;
    }
    backlog_.append(reply.substr(taken));
    write_->setEnabled(true);
}

void TcpLink::Flush() {
    if (host_ < 0 || backlog_.empty()) {
        if (write_) write_->setEnabled(false);
        return;
    }
    const ssize_t sent =
        ::send(host_, backlog_.data(), backlog_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return;
        backlog_.clear();
        write_->setEnabled(false);
        ShowStatus(LinkStatus::WriteFailed);
        return;
    }
    backlog_.erase(0, static_cast<std::size_t>(sent));
    if (!backlog_.empty()) return;
    write_->setEnabled(false);
    ShowStatus(hostShown_);
}

void TcpLink::ShowStatus(const LinkStatusShown& status) {
    if (hooks_.ShowStatus) hooks_.ShowStatus(status);
}

void TcpLink::Event(TcpHostEvent event, const std::string& address) {
    if (hooks_.HostEvent) hooks_.HostEvent(event, address);
}

// A notifier whose call is under way cannot be deleted in it; it is switched off at once, so
// that it never looks at a descriptor number that may be reused, and deleted by the loop.
void TcpLink::Retire(std::unique_ptr<QSocketNotifier>& notifier) {
    if (!notifier) return;
    notifier->setEnabled(false);
    QObject::disconnect(notifier.get(), nullptr, nullptr, nullptr);
    if (callbacks_ > 0)
        notifier.release()->deleteLater();
    else
        notifier.reset();
}

}  // namespace station
