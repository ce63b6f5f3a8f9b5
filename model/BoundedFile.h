#pragma once

#include <cstddef>
#include <string>

namespace model {

// Reading a whole file whose name comes from the operator or from a folder anyone may have put
// things in. Such a name may stand for a FIFO, which blocks an ordinary open until a writer comes,
// for a device such as /dev/zero, which never ends, for a folder, or for a file far larger than
// any the program writes. Only a regular file of at most maxBytes is read; the rest is refused
// without waiting and without reading more than maxBytes + 1 bytes.
struct BoundedRead {
    enum class Outcome {
        Ok,          // bytes holds the whole file
        Missing,     // there is no such file
        NotRegular,  // a folder, FIFO, device or socket; error is EISDIR for a folder
        TooLarge,    // more than maxBytes
        Failed,      // error tells why
    };
    Outcome outcome = Outcome::Missing;
    int error = 0;  // an errno value for Missing, Failed and a folder
    std::string bytes;
};

BoundedRead ReadBoundedFile(const std::string& path, std::size_t maxBytes);

}  // namespace model
