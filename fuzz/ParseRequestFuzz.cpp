// ParseRequest on any text a read of the serial link can deliver.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "hostlink/Codec.h"

using namespace model;
using namespace hostlink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParseResult detailed = ParseRequestDetailed(text);
    const auto request = ParseRequest(text);
    FUZZ_CHECK(request.has_value() == (detailed.status == ParseStatus::Ok));
    if (detailed.status == ParseStatus::NotARequest) return 0;

    // A frame: "@", three header pairs, the data digits, the FCS pair and "*", all inside the
    // text, with the data a view into it rather than a copy.
    const HostLinkRequest& r = detailed.request;
    const std::size_t dataPos = 7;
    const std::size_t fcsPos = dataPos + 2 * std::size_t{r.length};
    FUZZ_CHECK(text[0] == '@');
    FUZZ_CHECK(fcsPos + 2 < text.size() && fcsPos + 2 < MaxFrameText);
    FUZZ_CHECK(text[fcsPos + 2] == '*');
    FUZZ_CHECK(text.find('*') == fcsPos + 2);
    FUZZ_CHECK(r.data.size() == 2 * std::size_t{r.length});
    FUZZ_CHECK(r.data.data() == text.data() + dataPos);
    FUZZ_CHECK(ReadHexPair(text, 1) == r.unit);
    FUZZ_CHECK(ReadHexPair(text, 3) == r.command);
    FUZZ_CHECK(ReadHexPair(text, 5) == r.length);
    FUZZ_CHECK(ReadHexPair(text, fcsPos) == detailed.receivedFcs);
    FUZZ_CHECK(ComputeFcs(text, static_cast<int>(fcsPos)) == detailed.expectedFcs);
    FUZZ_CHECK((detailed.status == ParseStatus::Ok) ==
               (detailed.expectedFcs == detailed.receivedFcs));

    // Only the first request counts: what follows its "*" changes nothing.
    const ParseResult head = ParseRequestDetailed(text.substr(0, fcsPos + 3));
    FUZZ_CHECK(head.status == detailed.status);
    FUZZ_CHECK(head.request.data == r.data);
    return 0;
}
