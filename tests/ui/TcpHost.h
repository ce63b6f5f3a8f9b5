#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A host on the loopback TCP line: the program listens, the test connects and talks HostLink.
// Every wait keeps the Qt event loop of this process turning, so that an in-process program can
// accept and answer.
class TcpHost {
public:
    // receiveBuffer > 0 sets a small receive buffer before connecting (a host that reads slowly).
    explicit TcpHost(std::uint16_t port, int receiveBuffer = 0);
    ~TcpHost();
    TcpHost(const TcpHost&) = delete;
    TcpHost& operator=(const TcpHost&) = delete;

    bool Connected() const { return fd_ >= 0; }
    // "127.0.0.1:PORT", as the program shows this host.
    std::string Address() const;

    void Write(std::string_view text);
    // The next frame (up to and including its CR), or what has arrived when timeoutMs runs out.
    std::string ReadFrame(int timeoutMs);
    std::string Ask(std::string_view request, int timeoutMs = 3000);
    bool Silent(int ms) { return ReadFrame(ms).empty(); }
    // Reads until the program closes the connection; false if it is still open after timeoutMs.
    bool ClosedByPeer(int timeoutMs);
    // Everything received so far and not yet taken by ReadFrame.
    std::string TakeAll(int waitMs);
    void Close();

private:
    bool ReadSome(int waitMs);

    int fd_ = -1;
    bool ended_ = false;
    std::string pending_;
};

// A loopback port that nothing listens on right now.
std::uint16_t FreeTcpPort();

// Runs the Qt event loop of this process for ms.
void PumpEvents(int ms);
