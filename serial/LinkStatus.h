#pragma once

#include <cstddef>
#include <cstdint>

namespace serial {

// Both buffers of the link hold a text and its terminating zero byte.
inline constexpr std::size_t LinkBufferSize = 1000;

// What the link reports for the link status field. The windows word it (ui/OperatorTexts.h);
// Opened clears the field and Written leaves a blank in it.
enum class LinkStatus : std::uint8_t {
    Opened,
    CannotOpen,
    CannotReadSettings,
    CannotSetSettings,
    // A termios port has no per-port time-outs that could be refused (the threads wait with
    // poll()), so nothing reports this on Linux; it is kept with its siblings.
    CannotSetTimeouts,
    WriteFailed,
    Written,
};

// How opening a port device ended.
enum class OpenResult { Opened, CannotOpen, CannotReadSettings, CannotSetSettings };

// The status an open reports: which step failed decides it, not the errno.
constexpr LinkStatus StatusOf(OpenResult result) {
    switch (result) {
        case OpenResult::Opened:
            return LinkStatus::Opened;
        case OpenResult::CannotOpen:
            return LinkStatus::CannotOpen;
        case OpenResult::CannotReadSettings:
            return LinkStatus::CannotReadSettings;
        case OpenResult::CannotSetSettings:
            return LinkStatus::CannotSetSettings;
    }
    return LinkStatus::CannotOpen;
}

}  // namespace serial
