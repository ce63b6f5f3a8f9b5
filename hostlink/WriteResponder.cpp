#include <optional>

#include "hostlink/Codec.h"
#include "hostlink/Encodings.h"
#include "hostlink/ParameterSlots.h"
#include "hostlink/Responders.h"
#include "model/SensorIdText.h"

using namespace model;

namespace hostlink {

namespace {

// The value of a number write: four digits read as a 16-bit two's-complement number and
// sign-extended, so FFFF stores -1 into an unsigned field as its 32-bit pattern.
std::optional<std::uint32_t> ReadWordValue(std::string_view digits) {
    const auto high = ReadHexPair(digits, 0);
    const auto low = ReadHexPair(digits, 2);
    if (!high || !low) return std::nullopt;
    const auto word = static_cast<std::int16_t>(static_cast<std::uint16_t>(*high << 8 | *low));
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(word));
}

// The value of an ID write: its first sixteen digits.
std::optional<SensorId> ReadIdValue(std::string_view digits) {
    return ParseSensorIdHex(digits.substr(0, 2 * std::tuple_size_v<SensorId>));
}

}  // namespace

bool RespondWrite(std::string& reply, const ResponderInput& in) {
    STankParams& t = in.state.Tanks[in.unit];
    const std::uint8_t n = in.param;
    const SensorParameterInfo& p = *FindSensorParameter(n);

    // A write whose data end before its value stores nothing and is not acknowledged. A
    // parameter that is not writable is acknowledged, but its request must still carry a
    // well-formed value.
    if (p.value == ParameterValue::Id) {
        const auto value = ReadIdValue(in.valueDigits);
        if (!value) return false;
        if (p.writable) *ParameterId(t, p, n) = *value;
    } else {
        const auto value = ReadWordValue(in.valueDigits);
        if (!value) return false;
        if (p.writable) *ParameterWord(t, p, n) = *value;
    }

    BeginReply(reply, in.unit, HostCommand::Write, 2);
    HexByte(reply, n);
    HexByte(reply, 0);
    FinishReply(reply);
    return true;
}

}  // namespace hostlink
