#include "station/SignalCloser.h"

#include <QSocketNotifier>

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace station {

namespace {

constexpr std::array<int, 3> ClosingSignals = {SIGTERM, SIGINT, SIGHUP};

// Read by the handler, hence atomic; -1 while no closer exists.
std::atomic<int> writeEnd{-1};

void OnSignal(int) {
    const int savedErrno = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full socket already holds a wake-up, so a byte that does not fit is not missed.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

sigset_t ClosingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : ClosingSignals)
        sigaddset(&set, signal);
    return set;
}

}  // namespace

void SignalCloser::HoldSignals() {
    const sigset_t set = ClosingSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalCloser::SignalCloser(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    std::array<int, 2> fds{};
    const sigset_t set = ClosingSet();
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds.data()) != 0) {
        // Nothing can catch them: held signals take their default course rather than none.
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    readEnd_ = fds[0];
    writeEnd.store(fds[1]);
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : ClosingSignals)
        ::sigaction(signal, &action, nullptr);
    // A signal held back since start-up is delivered now, to the handler.
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

SignalCloser::~SignalCloser() {
    if (!notifier_) return;
    if (!retired_) {
        for (int signal : ClosingSignals)
            std::signal(signal, SIG_DFL);
    }
    ::close(writeEnd.exchange(-1));
    delete notifier_;
    ::close(readEnd_);
}

void SignalCloser::Retire() {
    // Ignored for the whole process, not only blocked in this thread: the serial threads would
    // otherwise take a signal with its default action once the handler is gone.
    for (int signal : ClosingSignals)
        std::signal(signal, SIG_IGN);
    retired_ = true;
}

void SignalCloser::Drain() {
    char buffer[64];
    while (::read(readEnd_, buffer, sizeof buffer) > 0) {
    }
    if (onSignal_) onSignal_();
}

}  // namespace station
