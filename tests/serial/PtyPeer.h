#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The host's end of a pseudo-terminal: the test holds the master, the link opens the slave
// (through a ports/comN symlink). A thread of the peer can collect what the link sends.
class PtyPeer {
public:
    PtyPeer();  // throws std::system_error
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // Writes all bytes, waiting for room when the pty is full.
    void Send(std::string_view bytes);
    // Writes what fits now; false when nothing did.
    bool TrySend(std::string_view bytes);

    // Starts a thread that reads everything the link sends; onData runs after each read.
    void StartCollecting(std::function<void()> onData = {});
    void StopCollecting();
    std::string Collected() const;
    void ClearCollected();

    // Hangs up the line for good: closes the master.
    void HangUp();

private:
    void Collect();

    int master_ = -1;
    std::string slavePath_;
    int stop_ = -1;  // eventfd that ends the collecting thread
    std::function<void()> onData_;
    mutable std::mutex mutex_;
    std::string collected_;
    std::thread collector_;
};
