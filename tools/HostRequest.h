#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hosttool {

// A request the host tool sends: a command by name or code, for one unit.
struct HostRequest {
    std::uint8_t unit = 0;
    std::uint8_t command = 0;
    std::string data;  // data digits
};

// Reads a whole number as a command line writes it: decimal, 0x-prefixed hex or 0-prefixed octal,
// as strtol does. Nothing when it is not one or lies outside [lo, hi].
std::optional<long> ParseIntegerArgument(const std::string& text, long lo, long hi);

// Reads a command name ("status", "level", ...) or code ("0x04", "4").
std::optional<std::uint8_t> ParseCommand(const std::string& text);

// Reads units: "3", "0x0F", "0-3", "0,2,5".
std::optional<std::vector<std::uint8_t>> ParseUnits(const std::string& text);

// Builds a request from the words after the command's unit: the parameter of the commands that
// take one, and for "write" the value (a number, or 16 hex digits for a sensor ID). Returns an
// error text instead when the words do not fit the command.
struct BuiltRequest {
    std::optional<HostRequest> request;
    std::string error;
};
BuiltRequest BuildRequest(std::uint8_t command, std::uint8_t unit,
                          const std::vector<std::string>& args);

// The complete frame: "@", unit, command, length, data, FCS, "*", CR.
std::string EncodeRequest(const HostRequest& request);

// Turns C-style escapes (\r, \n, \\, \xHH) into bytes, for raw frames typed on a command line:
// the reverse of EscapedText (model/ByteText.h), which the tool prints frames with.
std::string Unescape(const std::string& text);

}  // namespace hosttool
