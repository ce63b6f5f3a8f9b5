#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ReadHexPair, which every reader of frames uses.
#include "model/ByteText.h"

namespace hostlink {

// The longest text one read of the serial link can deliver, and the longest frame there is.
inline constexpr std::size_t MaxFrameText = 1000;

struct HostLinkRequest {
    std::uint8_t unit = 0;
    std::uint8_t command = 0;
    std::uint8_t length = 0;  // number of data bytes
    std::string_view data;    // the 2 x length data digits exactly as received
};

// Why a text is not an acceptable request; BadFcs carries both check sums for the monitor.
enum class ParseStatus { Ok, NotARequest, BadFcs };

struct ParseResult {
    ParseStatus status = ParseStatus::NotARequest;
    HostLinkRequest request;
    std::uint8_t expectedFcs = 0;  // what the text's characters XOR to
    std::uint8_t receivedFcs = 0;  // what the text carries
};

// XOR of the first count characters; positions past the end count as 0.
std::uint8_t ComputeFcs(std::string_view text, int count);

ParseResult ParseRequestDetailed(std::string_view text);
std::optional<HostLinkRequest> ParseRequest(std::string_view text);

// Completes a reply body in place with its FCS, "*" and carriage return.
void FinishReply(std::string& body);

}  // namespace hostlink
