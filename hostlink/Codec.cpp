#include "hostlink/Codec.h"

#include <algorithm>

#include "hostlink/Encodings.h"

using namespace model;

namespace hostlink {

std::uint8_t ComputeFcs(std::string_view text, int count) {
    std::uint8_t fcs = 0;
    const std::size_t n = count > 0 ? std::min<std::size_t>(count, text.size()) : 0;
    for (std::size_t i = 0; i < n; ++i)
        fcs ^= static_cast<std::uint8_t>(text[i]);
    return fcs;
}

namespace {

constexpr std::size_t UnitPos = 1;
constexpr std::size_t CommandPos = 3;
constexpr std::size_t LengthPos = 5;
constexpr std::size_t DataPos = 7;

}  // namespace

ParseResult ParseRequestDetailed(std::string_view text) {
    ParseResult result;
    if (text.empty() || text[0] != '@') return result;
    const std::string_view window = text.substr(0, MaxFrameText);
    const std::size_t star = window.find('*');
    const std::size_t s = star == std::string_view::npos ? MaxFrameText : star;
    const std::uint8_t x = ComputeFcs(text, static_cast<int>(s) - 2);

    // Fields that are not hex pairs make the text unacceptable, so nothing is ever read from
    // past the end of what arrived.
    const auto unit = ReadHexPair(text, UnitPos);
    const auto command = ReadHexPair(text, CommandPos);
    const auto length = ReadHexPair(text, LengthPos);
    if (!unit || !command || !length) return result;
    const std::size_t fcsPos = DataPos + 2 * std::size_t{*length};
    const auto fcs = ReadHexPair(text, fcsPos);
    // The check sum alone would let a frame without its "*", or with the "*" elsewhere, through
    // whenever the extra characters happen to cancel out in the XOR.
    if (!fcs || star != fcsPos + 2) return result;

    result.request = {*unit, *command, *length, text.substr(DataPos, 2 * std::size_t{*length})};
    result.expectedFcs = x;
    result.receivedFcs = *fcs;
    result.status = x == *fcs ? ParseStatus::Ok : ParseStatus::BadFcs;
    return result;
}

std::optional<HostLinkRequest> ParseRequest(std::string_view text) {
    ParseResult r = ParseRequestDetailed(text);
    if (r.status != ParseStatus::Ok) return std::nullopt;
    return r.request;
}

void FinishReply(std::string& body) {
    const std::uint8_t fcs = ComputeFcs(body, static_cast<int>(body.size()));
    HexByte(body, fcs);
    body += '*';
    body += '\r';
}

}  // namespace hostlink
