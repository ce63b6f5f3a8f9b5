#pragma once

#include <memory>
#include <string>

#include "serial/MainThread.h"
#include "serial/PortShared.h"
#include "serial/ReadThread.h"
#include "serial/WriteThread.h"

namespace serial {

// One open port with its reader and writer. Created by ComOpen, ended by ComClose.
class PortSession {
public:
    // Takes over fd once constructed; a constructor that throws leaves it to the caller.
    PortSession(std::weak_ptr<LinkStepTarget> target, std::string devicePath, NameStamp openedName,
                int fd, MainThreadRunner& mainThread, char* receiveBuffer, char* transmitBuffer);
    // Stops the threads and closes the port.
    ~PortSession();
    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

    void Start();
    // Main thread. Wakes both threads and returns once they have ended; neither touches the
    // port, the buffers or the main thread after that. A thread waiting for the main thread is
    // released too: the step it posted finds the session gone and does nothing.
    void Stop();

    ReadThread& Reader() { return reader_; }
    WriteThread& Writer() { return writer_; }

private:
    PortShared port_;
    ReadThread reader_;
    WriteThread writer_;
    bool stopped_ = false;
};

}  // namespace serial
