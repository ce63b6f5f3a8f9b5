#pragma once

#include <chrono>
#include <optional>
#include <string>

// The host's end of a serial line, at 9600 8N1 raw.
class HostPort {
public:
    HostPort() = default;
    ~HostPort();
    HostPort(const HostPort&) = delete;
    HostPort& operator=(const HostPort&) = delete;

    // Opens and configures the device; on failure returns a message naming it.
    std::string Open(const std::string& path);

    // Discards stale input, then writes the whole frame. False on a write error.
    bool Send(const std::string& frame);

    // Collects bytes until a frame's "*" and CR arrive, or the time runs out; what arrived is
    // returned either way (empty when nothing came). Bytes behind the frame's CR are kept for
    // the next call. interrupted is set when a signal ended the wait.
    std::string Receive(std::chrono::milliseconds timeout, bool& interrupted);

private:
    int fd_ = -1;
    std::string pending_;
};
