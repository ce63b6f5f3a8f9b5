#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "serial/MainThread.h"

// What the link calls, always on the main thread.
struct SerialLinkHooks {
    // One batch of received bytes, exactly as one read delivered it (the dispatcher).
    std::function<void(std::string_view)> DeliverRequest;
    // A text for the link status field.
    std::function<void(std::string_view)> ShowStatus;
};

// The device that COM n stands for: programDir/ports/comN when programDir/ports exists,
// otherwise /dev/ttyS(n-1).
std::string ComDevicePath(const std::string& programDir, unsigned port);

// Port numbers 1..255 whose device can be opened right now and is not held by another program.
std::vector<unsigned> ProbeComPorts(const std::string& programDir);

// The serial link: one port at a time, a reader and a writer thread. All members are called on
// the main thread only.
class SerialLink {
public:
    SerialLink(std::string programDir, MainThreadRunner& mainThread, SerialLinkHooks hooks);
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    bool ComOpen(unsigned port);
    void ComClose();
    // Hands a reply (at most 999 bytes) to the writer and returns at once.
    void ComWrite(std::string_view reply);
    bool IsOpen() const;
};
