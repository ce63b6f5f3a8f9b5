#include <algorithm>
#include <cmath>

#include "hostlink/Codec.h"
#include "hostlink/Encodings.h"
#include "hostlink/Responders.h"

namespace {

// Texts longer than a length field can count are cut, so the count stays true.
constexpr std::size_t MaxTextReply = 255;

const STankParams& MeasuredTank(const ResponderInput& in) {
    return in.state.Measured[in.unit];
}
const STankParams& LiveTank(const ResponderInput& in) {
    return in.state.Tanks[in.unit];
}

bool TextReply(std::string& reply, const ResponderInput& in, std::uint8_t command,
               std::string_view text) {
    text = text.substr(0, MaxTextReply);
    BeginReply(reply, in.unit, command, static_cast<std::uint8_t>(text.size()));
    HexText(reply, text);
    FinishReply(reply);
    return true;
}

bool TenthsReply(std::string& reply, const ResponderInput& in, std::uint8_t command,
                 std::uint32_t value, std::uint32_t lastByte) {
    BeginReply(reply, in.unit, command, 4);
    HexTenths(reply, value);
    HexByte(reply, lastByte);
    FinishReply(reply);
    return true;
}

bool LongTenthsReply(std::string& reply, const ResponderInput& in, std::uint8_t command, float x) {
    // Six bytes, like the other measured values: the five of the number, then 00.
    BeginReply(reply, in.unit, command, 6);
    HexLongTenths(reply, x);
    HexByte(reply, 0);
    FinishReply(reply);
    return true;
}

int Clamp(std::int32_t count, int most) {
    return std::clamp<int>(count, 0, most);
}

}  // namespace

void BeginReply(std::string& reply, std::uint8_t unit, std::uint8_t command, std::uint8_t length) {
    reply.clear();
    reply += '@';
    HexByte(reply, unit);
    HexByte(reply, command);
    HexByte(reply, length);
}

std::uint32_t ScaledSensorHeight(std::uint32_t hsens) {
    const float f = static_cast<float>(static_cast<double>(hsens) * 0.1 * 0.064);
    return 8u * static_cast<std::uint32_t>(std::trunc(f / 8.0f));
}

bool RespondVersion(std::string& reply, const ResponderInput& in) {
    return TextReply(reply, in, 0x01, MeasuredTank(in).Version);
}

bool RespondCopyright(std::string& reply, const ResponderInput& in) {
    return TextReply(reply, in, 0x02, MeasuredTank(in).Copyright);
}

bool RespondParameter(std::string& reply, const ResponderInput& in) {
    const STankParams& t = MeasuredTank(in);
    const std::uint8_t n = in.param;
    auto word = [&](std::uint32_t v) {
        BeginReply(reply, in.unit, 0x03, 3);
        HexByte(reply, n);
        HexWord(reply, v);
    };
    auto id = [&](const SensorId& v) {
        BeginReply(reply, in.unit, 0x03, 9);
        HexByte(reply, n);
        HexId(reply, v);
    };
    if (n >= 0x01 && n <= 0x08)
        word(t.HT[n - 0x01]);
    else if (n >= 0x09 && n <= 0x0B)
        word(t.HP[n - 0x09]);
    else if (n >= 0x0D && n <= 0x0F)
        word(t.Padd[n - 0x0D]);
    else if (n >= 0x81 && n <= 0x88)
        id(t.IDT[n - 0x81]);
    else if (n >= 0x89 && n <= 0x8B)
        id(t.IDP[n - 0x89]);
    else if (n == 0x90)
        word(t.Hadd);
    else if (n == 0x91)
        word(ScaledSensorHeight(t.Hsens));
    else
        return false;
    FinishReply(reply);
    return true;
}

bool RespondProductLevel(std::string& reply, const ResponderInput& in) {
    return TenthsReply(reply, in, 0x04, MeasuredTank(in).Hoil, 0);
}

bool RespondWaterLevel(std::string& reply, const ResponderInput& in) {
    const STankParams& t = MeasuredTank(in);
    return TenthsReply(reply, in, 0x05, t.Hh2o + t.Hadd, 0);
}

bool RespondAverageTemperature(std::string& reply, const ResponderInput& in) {
    BeginReply(reply, in.unit, 0x06, 4);
    HexSignedTenths(reply, MeasuredTank(in).T);
    HexByte(reply, static_cast<std::uint32_t>(LiveTank(in).NumDT));
    FinishReply(reply);
    return true;
}

bool RespondThermometer(std::string& reply, const ResponderInput& in) {
    const std::uint8_t n = in.param;
    if (n < 1 || n > ThermometerCount) return false;
    const STankParams& t = MeasuredTank(in);
    BeginReply(reply, in.unit, 0x07, 5);
    HexByte(reply, n);
    if (t.NumDT < n) {
        HexWord(reply, 0);
        HexWord(reply, 0x0090);
    } else {
        HexSignedTenths(reply, t.Tn[n - 1]);
        HexByte(reply, 0);
    }
    FinishReply(reply);
    return true;
}

bool RespondAverageDensity(std::string& reply, const ResponderInput& in) {
    return TenthsReply(reply, in, 0x08, MeasuredTank(in).P,
                       static_cast<std::uint32_t>(LiveTank(in).NumDP));
}

bool RespondReducedDensity(std::string& reply, const ResponderInput& in) {
    return TenthsReply(reply, in, 0x09, TruncateToUint32(MeasuredTank(in).Preduced),
                       static_cast<std::uint32_t>(LiveTank(in).NumDP));
}

bool RespondDensitometer(std::string& reply, const ResponderInput& in) {
    const std::uint8_t n = in.param;
    if (n < 1 || n > DensitometerCount) return false;
    const STankParams& t = MeasuredTank(in);
    BeginReply(reply, in.unit, 0x0A, 5);
    HexByte(reply, n);
    if (t.NumDP < n) {
        HexWord(reply, 0);
        HexWord(reply, 0x00B0);
    } else {
        HexTenths(reply, t.Pn[n - 1] + t.Padd[n - 1]);
        HexByte(reply, 0);
    }
    FinishReply(reply);
    return true;
}

bool RespondSensorConfiguration(std::string& reply, const ResponderInput& in) {
    const STankParams& t = MeasuredTank(in);
    const int numDT = Clamp(t.NumDT, ThermometerCount);
    const int numDP = Clamp(t.NumDP, DensitometerCount);
    BeginReply(reply, in.unit, 0x0D, static_cast<std::uint8_t>(6 + 2 * (numDT + numDP)));
    HexWord(reply, ScaledSensorHeight(t.Hsens));
    HexWord(reply, t.Hadd);
    HexByte(reply, static_cast<std::uint32_t>(numDT));
    HexByte(reply, static_cast<std::uint32_t>(numDP));
    for (int k = 0; k < numDT; ++k)
        HexWord(reply, t.HT[k]);
    for (int k = 0; k < numDP; ++k)
        HexWord(reply, t.HP[k]);
    FinishReply(reply);
    return true;
}

bool RespondLayer(std::string& reply, const ResponderInput& in) {
    BeginReply(reply, in.unit, 0x0E, 3);
    HexByte(reply, in.param);
    HexWord(reply, MeasuredTank(in).Hlay1 / 10);
    FinishReply(reply);
    return true;
}

bool RespondDensitometerTemperature(std::string& reply, const ResponderInput& in) {
    const std::uint8_t n = in.param;
    if (n >= DensitometerCount) return false;
    BeginReply(reply, in.unit, 0x0F, 5);
    HexByte(reply, n);
    HexSignedTenths(reply, MeasuredTank(in).TPn[n]);
    HexByte(reply, 0);
    FinishReply(reply);
    return true;
}

bool RespondVolume(std::string& reply, const ResponderInput& in) {
    return LongTenthsReply(reply, in, 0x10, MeasuredTank(in).Voil);
}

bool RespondMass(std::string& reply, const ResponderInput& in) {
    return LongTenthsReply(reply, in, 0x11, MeasuredTank(in).Moil);
}

void BuildStatusReply(std::string& reply, std::uint8_t unit) {
    BeginReply(reply, unit, 0x0C, 2);
    HexWord(reply, 0x0007);
    FinishReply(reply);
}

void BuildBusyReply(std::string& reply, std::uint8_t unit) {
    BeginReply(reply, unit, 0x0C, 2);
    HexWord(reply, 0x8403);
    FinishReply(reply);
}
