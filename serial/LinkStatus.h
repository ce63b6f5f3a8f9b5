#pragma once

#include <cstddef>
#include <string_view>

// Both buffers of the link hold a text and its terminating zero byte.
inline constexpr std::size_t LinkBufferSize = 1000;

// Texts the link puts into the link status field.
inline constexpr std::string_view StatusOpened = "";
inline constexpr std::string_view StatusCannotOpen = "Не удалось открыть порт";
inline constexpr std::string_view StatusCannotReadSettings = "Не удалось считать DCB";
inline constexpr std::string_view StatusCannotSetSettings = "Не удалось установить DCB";
// A termios port has no per-port time-outs that could be refused (the threads wait with
// poll()), so nothing shows this text on Linux; it is kept with its siblings.
inline constexpr std::string_view StatusCannotSetTimeouts = "Не удалось установить тайм-ауты";
inline constexpr std::string_view StatusWriteFailed = "Ошибка передачи";
inline constexpr std::string_view StatusWritten = " ";

// How opening a port device ended.
enum class OpenResult { Opened, CannotOpen, CannotReadSettings, CannotSetSettings };

// The status text for an open: which step failed decides it, not the errno.
constexpr std::string_view StatusText(OpenResult result) {
    switch (result) {
        case OpenResult::Opened:
            return StatusOpened;
        case OpenResult::CannotOpen:
            return StatusCannotOpen;
        case OpenResult::CannotReadSettings:
            return StatusCannotReadSettings;
        case OpenResult::CannotSetSettings:
            return StatusCannotSetSettings;
    }
    return StatusCannotOpen;
}
