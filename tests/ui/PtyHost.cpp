/*
 * Opens a pseudo-terminal master and keeps the slave's path for the program to use as its port.
 * Writes to it whole, and reads its output split into frames ending in CR, with bytes read past a
 * frame kept in `pending_` for the next call.
 */
#include "PtyHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cstdlib>

PtyHost::PtyHost() {
    // `O_NOCTTY` keeps the terminal from becoming this process's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return;
    // The slave can only be opened after `grantpt` and `unlockpt` succeed; on failure the master
    // is closed and `Valid()` reports false.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(::ptsname(master_));
}

PtyHost::~PtyHost() {
    if (master_ >= 0) ::close(master_);
}

void PtyHost::Write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(master_, text.data(), text.size());
        // An error or a zero-byte write drops the rest of the text rather than looping forever.
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string PtyHost::ReadFrame(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const std::size_t end = pending_.find('\r');
        if (end != std::string::npos) {
            std::string frame = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
            return frame;
        }
        if (deadline.hasExpired()) {
            std::string partial;
            // On timeout, everything received so far is handed back and the buffer is left empty.
            // An empty result therefore means nothing came, which is what `Silent` tests.
            partial.swap(pending_);
            return partial;
        }
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        pollfd watch{master_, POLLIN, 0};
        // Waits at most 5 ms per pass, so the event loop keeps turning between reads.
        if (::poll(&watch, 1, 5) > 0 && (watch.revents & POLLIN)) {
            char buffer[256];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got > 0) pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }
}

std::string PtyHost::Ask(std::string_view request, int timeoutMs) {
    Write(request);
    return ReadFrame(timeoutMs);
}

bool PtyHost::Silent(int ms) {
    return ReadFrame(ms).empty();
}
