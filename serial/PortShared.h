#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "serial/LinkStep.h"
#include "serial/MainThread.h"
#include "serial/PortDevice.h"
#include "serial/WakeFd.h"

namespace serial {

// What the link and its two threads share while one port is open.
struct PortShared {
    PortShared(std::weak_ptr<LinkStepTarget> target, std::string devicePath, NameStamp openedName,
               int fd, MainThreadRunner& mainThread)
        : target(std::move(target)),
          devicePath(std::move(devicePath)),
          mainThread(mainThread),
          openedName(openedName),
          fd(fd) {}

    // Where this session's steps run; the link lets it go when the session ends.
    const std::weak_ptr<LinkStepTarget> target;
    const std::string devicePath;
    MainThreadRunner& mainThread;
    // The device name as it was when the port was opened; the reader's alone once started.
    NameStamp openedName;

    // Set once by ComClose, under mutex, before stop is signalled.
    std::atomic<bool> terminate{false};
    // Signalled once by ComClose and never cleared: every wait of both threads watches it.
    WakeFd stop;

    // Guards fd, writing and the writer's hand-over of TransmitBuffer.
    std::mutex mutex;
    // The port; -1 while the reader has given up a hung-up device. Only the reader changes it,
    // and only while the writer is not writing.
    int fd;
    // The writer is between taking a reply and settling its outcome.
    bool writing = false;
};

}  // namespace serial
