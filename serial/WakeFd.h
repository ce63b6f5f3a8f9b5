#pragma once

namespace serial {

// A descriptor that poll() can wait on next to a port, so that a thread blocked there can be
// woken from another thread (an eventfd).
class WakeFd {
public:
    WakeFd();  // throws std::system_error when the kernel refuses one
    ~WakeFd();
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;

    int Fd() const { return fd_; }
    // Makes the descriptor readable until Clear.
    void Signal();
    void Clear();
    // Waits until signalled or timeoutMs has passed; true when signalled. Does not clear.
    bool WaitFor(int timeoutMs) const;

private:
    int fd_ = -1;
};

}  // namespace serial
