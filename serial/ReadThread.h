#pragma once

#include <cstddef>
#include <thread>

#include "serial/Handover.h"
#include "serial/PortShared.h"

// ReadThread: waits for bytes with poll(), reads what waits (at most 999 bytes) into
// ReceiveBuffer and hands the batch to the main thread, waiting until it has been dealt with.
class ReadThread {
public:
    // How often a hung-up or vanished device is looked at again.
    static constexpr int ReattachPeriodMs = 200;

    ReadThread(PortShared& port, char* receiveBuffer) : port_(port), receive_(receiveBuffer) {}

    void Start();
    void Join();
    Handover& Delivery() { return delivery_; }

private:
    enum class Pass { Delivered, Again, Trouble, Stop };

    void Execute();
    Pass WaitAndRead();
    bool WaitForDevice();
    bool ReleaseDevice();
    bool Reattach();

    PortShared& port_;
    char* receive_;
    int fd_ = -1;
    Handover delivery_;
    std::thread thread_;
};
