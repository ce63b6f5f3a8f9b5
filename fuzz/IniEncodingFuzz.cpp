// The text forms of Sondrix.ini on any bytes: what DecodeIni reads, EncodeIni writes back byte for
// byte; UTF-8 survives a trip through UTF-16 once its broken bytes are replaced; and every
// windows-1251 text of the gauge comes back from its characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "config/IniEncoding.h"
#include "model/UnicodeText.h"

using namespace model;
using namespace config;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const std::optional<IniText> decoded = DecodeIni(bytes))
        FUZZ_CHECK(EncodeIni(decoded->text, decoded->encoding) == bytes);

    for (const bool bigEndian : {false, true}) {
        const std::string utf16 = Utf8ToUtf16(bytes, bigEndian);
        FUZZ_CHECK(utf16.size() % 2 == 0);
        bool exact = false;
        const std::string back = Utf16ToUtf8(utf16, bigEndian, &exact);
        FUZZ_CHECK(exact);
        FUZZ_CHECK(Utf8ToUtf16(back, bigEndian) == utf16);
        bool again = false;
        FUZZ_CHECK(Utf16ToUtf8(Utf8ToUtf16(back, bigEndian), bigEndian, &again) == back && again);
    }

    FUZZ_CHECK(Utf8ToGaugeText(GaugeTextToUtf8(bytes)) == bytes);
    const std::string gauge = Utf8ToGaugeText(bytes);
    FUZZ_CHECK(Utf8ToGaugeText(GaugeTextToUtf8(gauge)) == gauge);
    return 0;
}
