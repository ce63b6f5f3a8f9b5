#pragma once

#include <string>
#include <vector>

#include "serial/LinkStatus.h"

namespace serial {

// What a device name is right now: the name itself (a ports/comN symlink, a device node), not
// what it leads to. Equal stamps mean nobody has put anything new under the name.
struct NameStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long changedSeconds = 0;
    long changedNanoseconds = 0;

    bool operator==(const NameStamp&) const = default;
};

NameStamp StampOf(const std::string& path);

// The device that COM n stands for: programDir/ports/comN when programDir/ports exists,
// otherwise /dev/ttyS(n-1).
std::string ComDevicePath(const std::string& programDir, unsigned port);

// Port numbers 1..255 whose device can be opened right now and is not held by another program.
std::vector<unsigned> ProbeComPorts(const std::string& programDir);

struct OpenedPort {
    int fd = -1;
    OpenResult result = OpenResult::CannotOpen;
};

// Opens a port device for the link: exclusive (TIOCEXCL keeps others out, flock keeps out root
// and other Sondrix instances too), raw 9600 baud 8N1 with no flow control, receiver on,
// CLOCAL, DTR and RTS dropped, both queues purged. The descriptor is non-blocking: the threads
// wait with poll(). On failure nothing stays open.
OpenedPort OpenPortDevice(const std::string& path);

// Gives a port device up. Lifts TIOCEXCL first: the kernel keeps it on a pty whose master stays
// open, and the next (non-root) opener would be refused. Closing drops the flock.
void ClosePortDevice(int fd);

// Discards what still waits in the driver's output queue, so that a reply being transmitted
// stops. A driver that reports an empty queue is left alone: a pty hands what it accepts straight
// to the peer's input, and flushing there could throw away replies already reported as sent.
// True when something was discarded.
bool AbortOutput(int fd);

// True while the descriptor has not hung up or failed: poll() reports neither POLLHUP, POLLERR
// nor POLLNVAL.
bool DeviceUsable(int fd);

}  // namespace serial
