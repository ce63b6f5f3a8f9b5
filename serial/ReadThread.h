#pragma once

#include <cstddef>
#include <thread>

#include "serial/Handover.h"
#include "serial/PortShared.h"

namespace serial {

// ReadThread: waits for bytes with poll(), reads what waits (at most 999 bytes) into
// ReceiveBuffer, joins the pieces of one text, and hands the text to the main thread, waiting
// until it has been dealt with.
class ReadThread {
public:
    // How often a hung-up or vanished device is looked at again.
    static constexpr int ReattachPeriodMs = 200;
    // A real line hands a request over in pieces: at 9600 baud its 16 characters take about
    // 17 ms on the wire, a UART's receive FIFO interrupts every few bytes, and a USB adapter
    // passes on what it holds once per latency-timer period (16 ms by default on common
    // chips). So the reader keeps joining bytes while more follow within this silence, and
    // hands the text over once it ends with a carriage return or the line stays quiet this
    // long. 25 ms covers one latency period with room to spare, and is far shorter than the
    // time any host waits for a reply before it asks again.
    static constexpr int TextSilenceMs = 25;

    ReadThread(PortShared& port, char* receiveBuffer) : port_(port), receive_(receiveBuffer) {}

    void Start();
    void Join();
    Handover& Delivery() { return delivery_; }

private:
    enum class Pass { Delivered, Again, Trouble, Stop };

    void Execute();
    Pass WaitAndRead();
    Pass ReadWaiting(std::size_t& have);
    Pass JoinRestOfText(std::size_t have);
    bool WaitForDevice();
    bool ReleaseDevice();
    bool Reattach();

    PortShared& port_;
    char* receive_;
    int fd_ = -1;
    Handover delivery_;
    std::thread thread_;
};

}  // namespace serial
