#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace hosttool {

// The host's end of a serial line, at 9600 8N1 raw, held for this program alone while it is
// open: a second reader on the same line would take replies meant for us.
class HostPort {
public:
    enum class OpenStatus { Opened, InUse, Failed };

    HostPort() = default;
    ~HostPort();
    HostPort(const HostPort&) = delete;
    HostPort& operator=(const HostPort&) = delete;

    // Opens, locks and configures the device. A device that another program holds (its flock,
    // or its TIOCEXCL) is InUse; message names the device and what went wrong.
    OpenStatus Open(const std::string& path, std::string& message);

    // Gives the device up; the destructor does it too.
    void Close();

    // Discards stale input, then writes the whole frame. False on a write error.
    bool Send(const std::string& frame);

    // Collects bytes until a frame's "*" and CR arrive, or the time runs out; what arrived is
    // returned either way (empty when nothing came). Bytes behind the frame's CR are kept for
    // the next call. interrupted is set when a signal ended the wait.
    std::string Receive(std::chrono::milliseconds timeout, bool& interrupted);

private:
    int fd_ = -1;
    bool exclusive_ = false;
    std::string pending_;
};

}  // namespace hosttool
