#pragma once

#include <string_view>

namespace serial {

// The line the host talks on, as the station uses it once it is open: a serial port
// (SerialLink) or a TCP port standing in for one. Opening differs with the kind of line and is
// left to each. Main thread only.
class LineLink {
public:
    virtual ~LineLink() = default;

    virtual void ComClose() = 0;
    // Hands a reply (at most 999 bytes) over and returns at once.
    virtual void ComWrite(std::string_view reply) = 0;
    virtual bool IsOpen() const = 0;
};

}  // namespace serial
