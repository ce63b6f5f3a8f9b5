#include "serial/WriteThread.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "serial/PortDevice.h"

namespace serial {

void WriteThread::Start() {
    thread_ = std::thread([this] { Execute(); });
}

void WriteThread::Join() {
    if (thread_.joinable()) thread_.join();
}

bool WriteThread::Submit(std::string_view reply) {
    bool replaced = false;
    {
        std::lock_guard lock(port_.mutex);
        replaced = requested_.load(std::memory_order_relaxed) != taken_;
        std::memset(transmit_, 0, LinkBufferSize);
        std::memcpy(transmit_, reply.data(), std::min(reply.size(), LinkBufferSize - 1));
        requested_.fetch_add(1, std::memory_order_relaxed);
        if (port_.writing) {
            // Under the lock, so that the flush cannot reach the newer reply: the writer takes
            // that only after this.
            if (AbortOutput(port_.fd)) cutOff_ = true;
            kick_.Signal();
        }
    }
    wake_.notify_one();
    return replaced;
}

void WriteThread::Wake() {
    // PortShared::terminate was set under the lock, so the writer cannot miss this between
    // testing its condition and going to sleep.
    wake_.notify_one();
}

bool WriteThread::Superseded() const {
    // taken_ is only written by this thread, so reading it here needs no lock.
    return requested_.load(std::memory_order_relaxed) != taken_;
}

void WriteThread::Execute() {
    for (;;) {
        int fd = -1;
        std::size_t length = 0;
        {
            std::unique_lock lock(port_.mutex);
            // A reply handed over while the writer was reporting leaves requested_ ahead, so the
            // wake-up is not lost.
            wake_.wait(lock, [this] {
                return port_.terminate || requested_.load(std::memory_order_relaxed) != taken_;
            });
            if (port_.terminate) return;
            taken_ = requested_.load(std::memory_order_relaxed);
            length = ::strnlen(transmit_, LinkBufferSize);
            std::memcpy(out_.data(), transmit_, length);
            std::memset(transmit_, 0, LinkBufferSize);
            port_.writing = true;
            cutOff_ = false;
            fd = port_.fd;
        }
        bool WriteSucceeded = Send(fd, length);
        {
            std::lock_guard lock(port_.mutex);
            // A reply that was written out whole before the newer one came stays a success; one
            // whose bytes were flushed, or that stopped short, does not.
            if (cutOff_) WriteSucceeded = false;
            if (!WriteSucceeded && Superseded()) AbortOutput(fd);
            port_.writing = false;
        }
        if (port_.terminate) return;
        if (!report_.Run(port_.mainThread, port_.target, LinkStep::ShowWriteResult, WriteSucceeded))
            return;
    }
}

bool WriteThread::Send(int fd, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        if (port_.terminate || Superseded()) return false;
        const ssize_t written = ::write(fd, out_.data() + done, length - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd watch[3] = {
                {fd, POLLOUT, 0}, {kick_.Fd(), POLLIN, 0}, {port_.stop.Fd(), POLLIN, 0}};
            if (::poll(watch, 3, -1) < 0 && errno != EINTR) return false;
            if (watch[1].revents != 0) kick_.Clear();
            if ((watch[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
            continue;
        }
        return false;
    }
    if (port_.terminate) return false;
    // A newer reply came while this one was being written: what of it still waits goes.
    if (Superseded() && AbortOutput(fd)) return false;
    // Sent means gone from the driver's queue. A newer reply flushes the queue (and says so in
    // cutOff_), which ends this wait early.
    return ::tcdrain(fd) == 0;
}

}  // namespace serial
