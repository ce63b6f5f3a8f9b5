/*
 * Ties one open port to its reader and writer threads: both share port_, Start launches them, and
 * Stop, effective once, sets terminate, signals stop, wakes the writer, cancels both handovers and
 * joins the threads before the destructor closes the port.
 */
#include "serial/PortSession.h"

#include <utility>

#include "serial/PortDevice.h"

namespace serial {

PortSession::PortSession(std::weak_ptr<LinkStepTarget> target, std::string devicePath,
                         NameStamp openedName, int fd, MainThreadRunner& mainThread,
                         char* receiveBuffer, char* transmitBuffer)
    : port_(std::move(target), std::move(devicePath), openedName, fd, mainThread),
      reader_(port_, receiveBuffer),
      writer_(port_, transmitBuffer) {}

PortSession::~PortSession() {
    Stop();
    // Closes port_.fd, not the descriptor the constructor was given, because the reader may have
    // reopened the device since then.
    ClosePortDevice(port_.fd);
}

void PortSession::Start() {
    reader_.Start();
    writer_.Start();
}

void PortSession::Stop() {
    if (stopped_) return;
    stopped_ = true;
    {
        std::lock_guard lock(port_.mutex);
        port_.terminate = true;
        // A reply still in the transmitter would keep the writer in tcdrain.
        if (port_.writing) AbortOutput(port_.fd);
    }
    port_.stop.Signal();
    writer_.Wake();
    reader_.Delivery().Cancel();
    writer_.Report().Cancel();
    reader_.Join();
    writer_.Join();
}

}  // namespace serial
