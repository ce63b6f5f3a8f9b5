#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <thread>

#include "serial/Handover.h"
#include "serial/LinkStatus.h"
#include "serial/PortShared.h"
#include "serial/WakeFd.h"

namespace serial {

// WriteThread: asleep until ComWrite hands it a reply in TransmitBuffer; writes it up to the
// first zero byte, waits until the driver has sent it, reports the outcome on the main thread
// and sleeps again.
//
// TransmitBuffer is only touched under PortShared::mutex: ComWrite fills it, the writer copies
// it into a buffer of its own when it takes the reply. A reply counts as taken when taken_
// catches up with requested_; a newer reply that arrives while one is being written advances
// requested_, which the writer sees before each write it makes, so it stops short; what the
// older reply left in the driver's queue is flushed. The older reply is reported as failed
// unless it had been written out whole, and the newer one is written next.
class WriteThread {
public:
    WriteThread(PortShared& port, char* transmitBuffer) : port_(port), transmit_(transmitBuffer) {}

    void Start();
    void Join();
    // Main thread. Hands a reply over (at most 999 bytes are kept). True when it replaced a
    // reply that the writer had not taken yet: that one is never sent.
    bool Submit(std::string_view reply);
    // Wakes a sleeping writer so that it sees PortShared::terminate.
    void Wake();
    Handover& Report() { return report_; }

private:
    void Execute();
    bool Send(int fd, std::size_t length);
    bool Superseded() const;

    PortShared& port_;
    char* transmit_;
    std::array<char, LinkBufferSize> out_{};
    std::condition_variable wake_;
    // Counts replies handed over; written under PortShared::mutex, read without it to stop early.
    std::atomic<std::uint32_t> requested_{0};
    std::uint32_t taken_ = 0;  // under PortShared::mutex
    bool cutOff_ = false;      // under PortShared::mutex: a flush discarded part of this reply
    WakeFd kick_;              // breaks a wait for room in the output queue
    Handover report_;
    std::thread thread_;
};

}  // namespace serial
