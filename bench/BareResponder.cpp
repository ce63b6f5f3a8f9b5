/*
 * Opens the port device non-blocking and sets it raw, 8 bits, 9600 baud, then starts one thread
 * that answers each read with the fixed reply until the destructor signals the eventfd. The
 * constructor spins until the thread has stored its id, so Tid is non-zero once construction
 * returns.
 */
#include "BareResponder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

BareResponder::BareResponder(const std::string& device, std::string reply)
    : reply_(std::move(reply)) {
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    termios tio{};
    if (fd_ < 0 || stop_ < 0 || ::tcgetattr(fd_, &tio) != 0) {
        std::perror("bench: bare responder");
        std::exit(1);
    }
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag = CS8 | CREAD | CLOCAL;
    for (cc_t& c : tio.c_cc)
        c = 0;
    tio.c_cc[VMIN] = 1;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(fd_, TCSANOW, &tio);
    ::tcflush(fd_, TCIOFLUSH);
    thread_ = std::thread([this] { Run(); });
    while (tid_.load() == 0)
        std::this_thread::yield();
}

BareResponder::~BareResponder() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(fd_);
    ::close(stop_);
}

void BareResponder::Run() {
    tid_.store(::gettid());
    char buffer[1000];
    for (;;) {
        pollfd watch[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(watch, 2, -1) < 0) continue;
        // The stop event is looked at first, so a stop wins over bytes that are still waiting.
        if (watch[1].revents != 0) return;
        int waiting = 0;
        // A wake-up with no bytes waiting, such as a hang-up, sends no reply.
        if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) continue;
        if (::read(fd_, buffer, sizeof buffer - 1) <= 0) continue;
        // One reply per read, however many requests that read held.
        [[maybe_unused]] const auto sent = ::write(fd_, reply_.data(), reply_.size());
    }
}
