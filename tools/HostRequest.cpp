/*
 * Parses the words of a host command (numbers, command names or codes, unit lists) and builds
 * HostLink request frames from them. BuildRequest checks the word count against the command's
 * entry in the command table and writes the parameter and value into the request's data as hex
 * digits. EncodeRequest wraps that data in the unit, command and length header and the closing
 * FinishReply adds. Unescape serves frames typed by hand. Each parser returns nothing or an error
 * text rather than throwing.
 */
#include "tools/HostRequest.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "hostlink/Codec.h"
#include "hostlink/Commands.h"
#include "hostlink/Encodings.h"
#include "hostlink/ReplyDecoder.h"
#include "model/SensorIdText.h"

using namespace model;
using namespace hostlink;

namespace hosttool {

std::optional<long> ParseIntegerArgument(const std::string& text, long lo, long hi) {
    // strtol would skip leading whitespace, so it is refused here. errno is cleared so an overflow
    // shows as ERANGE, and *end must be the terminator so "5x" fails. Base 0 reads "0x1F" as 31
    // and "010" as 8.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<std::uint8_t> ParseCommand(const std::string& text) {
    // Names are tried before numbers, so a command name in the table always wins.
    for (const CommandInfo& command : CommandTable) {
        if (command.name == text) return static_cast<std::uint8_t>(command.code);
    }
    if (const auto n = ParseIntegerArgument(text, 0, 255)) return static_cast<std::uint8_t>(*n);
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ParseUnits(const std::string& text) {
    std::vector<std::uint8_t> units;
    std::size_t start = 0;
    // An empty part, from "1,,2" or a trailing comma, fails the whole list. Duplicates are kept:
    // "1,1" lists unit 1 twice, so a poll sends to it twice each round.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, comma - start);
        // The dash is searched from index 1 so a leading minus is not taken as a range. "-1"
        // reaches ParseIntegerArgument and fails its range, "0-3" gives 0,1,2,3, and "3-0" is
        // rejected.
        const std::size_t dash = part.find('-', 1);
        if (dash == std::string::npos) {
            const auto u = ParseIntegerArgument(part, 0, 255);
            if (!u) return std::nullopt;
            units.push_back(static_cast<std::uint8_t>(*u));
        } else {
            const auto a = ParseIntegerArgument(part.substr(0, dash), 0, 255);
            const auto b = ParseIntegerArgument(part.substr(dash + 1), 0, 255);
            if (!a || !b || *a > *b) return std::nullopt;
            for (long u = *a; u <= *b; ++u)
                units.push_back(static_cast<std::uint8_t>(u));
        }
        start = comma + 1;
    }
    return units;
}

namespace {

// A code missing from the command table counts as taking no parameter.
bool TakesParameter(std::uint8_t command) {
    const CommandInfo* info = FindCommand(command);
    return info && info->parameter != ParameterKind::None;
}

bool IsIdParameter(long n) {
    const SensorParameterInfo* parameter = FindSensorParameter(static_cast<unsigned>(n));
    return parameter && parameter->value == ParameterValue::Id;
}

}  // namespace

BuiltRequest BuildRequest(std::uint8_t command, std::uint8_t unit,
                          const std::vector<std::string>& args) {
    HostRequest r{unit, command, {}};
    // Write takes a parameter number and a value, commands the table marks take one parameter, and
    // all others take no further words.
    const std::size_t wanted = command == static_cast<std::uint8_t>(HostCommand::Write) ? 2
                               : TakesParameter(command)                                ? 1
                                                                                        : 0;
    if (args.size() != wanted) {
        const char* need = wanted == 2   ? "a parameter number and a value"
                           : wanted == 1 ? "a parameter (sensor or layer number)"
                                         : "no further words";
        return {std::nullopt, "this command takes " + std::string(need)};
    }
    if (wanted == 0) return {r, ""};

    const auto param = ParseIntegerArgument(args[0], 0, 255);
    if (!param) return {std::nullopt, "not a parameter number 0..255: " + args[0]};
    // The parameter number goes into the data first; IsIdParameter then decides whether the value
    // is read as a sensor ID or as a number.
    HexByte(r.data, static_cast<std::uint32_t>(*param));
    if (wanted == 2) {
        if (IsIdParameter(*param)) {
            const std::optional<SensorId> id = ParseSensorIdHex(args[1]);
            if (!id) return {std::nullopt, "a sensor ID is 16 hex digits: " + args[1]};
            HexId(r.data, *id);
        } else {
            // The range admits both signed and unsigned 16-bit readings. A negative value is
            // passed on in its unsigned 32-bit form.
            const auto value = ParseIntegerArgument(args[1], -32768, 65535);
            if (!value) return {std::nullopt, "not a 16-bit value: " + args[1]};
            HexWord(r.data, static_cast<std::uint32_t>(*value));
        }
    }
    return {r, ""};
}

std::string EncodeRequest(const HostRequest& request) {
    std::string frame = "@";
    HexByte(frame, request.unit);
    HexByte(frame, request.command);
    // The length counts bytes while data holds two hex digits per byte, so data "03" gives length
    // 01.
    HexByte(frame, static_cast<std::uint32_t>(request.data.size() / 2));
    frame += request.data;
    FinishReply(frame);
    return frame;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text is kept as itself.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 'x' && ReadHexPair(text, i + 1)) {
            out += static_cast<char>(*ReadHexPair(text, i + 1));
            i += 2;
        } else
            out += c;
    }
    return out;
}

}  // namespace hosttool
