/*
 * Builds the reply frame for each read command from the tank records in SystemState. Each
 * responder starts with BeginReply, appends its data with the Encodings helpers and closes with
 * FinishReply. Every Respond function returns true, so once the dispatcher calls one, a reply goes
 * out. Readings come from the unit's Measured record, while the sensor counts sent after the
 * averages come from the live Tanks record. The length byte given to BeginReply counts data bytes
 * and has to match what is appended.
 */
#include <algorithm>
#include <cmath>

#include "hostlink/Codec.h"
#include "hostlink/Encodings.h"
#include "hostlink/ParameterSlots.h"
#include "hostlink/Responders.h"

using namespace model;

namespace hostlink {

namespace {

// Texts longer than a length field can count are cut, so the count stays true.
constexpr std::size_t MaxTextReply = 255;

// in.unit is not range-checked here. The dispatcher keeps units above 0x0F away from the commands
// that need a tank.
const STankParams& MeasuredTank(const ResponderInput& in) {
    return in.state.Measured[in.unit];
}
const STankParams& LiveTank(const ResponderInput& in) {
    return in.state.Tanks[in.unit];
}

bool TextReply(std::string& reply, const ResponderInput& in, HostCommand command,
               std::string_view text) {
    // The cut keeps the count within one length byte: a 300-character text sends its first 255
    // characters, with length FF.
    text = text.substr(0, MaxTextReply);
    BeginReply(reply, in.unit, command, static_cast<std::uint8_t>(text.size()));
    HexText(reply, text);
    FinishReply(reply);
    return true;
}

// Four data bytes: value / 10 as a word, the tenths digit, then lastByte. Value 12345 with
// lastByte 2 gives 04D2 05 02.
bool TenthsReply(std::string& reply, const ResponderInput& in, HostCommand command,
                 std::uint32_t value, std::uint32_t lastByte) {
    BeginReply(reply, in.unit, command, 4);
    HexTenths(reply, value);
    HexByte(reply, lastByte);
    FinishReply(reply);
    return true;
}

bool LongTenthsReply(std::string& reply, const ResponderInput& in, HostCommand command, float x) {
    // Six bytes, like the other measured values: the five of the number, then 00.
    BeginReply(reply, in.unit, command, 6);
    // For x = 1234.5 this gives 000004D2 05, and the 00 follows.
    HexLongTenths(reply, x);
    HexByte(reply, 0);
    FinishReply(reply);
    return true;
}

// A numbered reading of a sensor that is not fitted: its mark, four bytes, in place of the
// reading and the byte after it.
void NotFitted(std::string& reply, HostCommand command) {
    const std::uint32_t mark = CommandOf(command).notFitted;
    // The 32-bit mark goes high word first.
    HexWord(reply, mark >> 16);
    HexWord(reply, mark);
}

// Counts below 0 become 0 and counts above most are cut to most, so the loops below stay within
// the HT and HP arrays.
int Clamp(std::int32_t count, int most) {
    return std::clamp<int>(count, 0, most);
}

}  // namespace

// For unit 3 with 4 data bytes, the text starts "@03", then the command pair, then "04". Any
// earlier content of reply is discarded.
void BeginReply(std::string& reply, std::uint8_t unit, HostCommand command, std::uint8_t length) {
    reply.clear();
    reply += '@';
    HexByte(reply, unit);
    HexByte(reply, static_cast<std::uint8_t>(command));
    HexByte(reply, length);
}

// hsens times 0.0064, rounded down to a multiple of 8. For example, 13000 gives 83.2, and 83.2 / 8
// = 10.4 truncates to 10, so the result is 80.
std::uint32_t ScaledSensorHeight(std::uint32_t hsens) {
    const float f = static_cast<float>(static_cast<double>(hsens) * 0.1 * 0.064);
    return 8u * static_cast<std::uint32_t>(std::trunc(f / 8.0f));
}

bool RespondVersion(std::string& reply, const ResponderInput& in) {
    return TextReply(reply, in, HostCommand::Version, MeasuredTank(in).Version);
}

bool RespondCopyright(std::string& reply, const ResponderInput& in) {
    return TextReply(reply, in, HostCommand::Copyright, MeasuredTank(in).Copyright);
}

bool RespondParameter(std::string& reply, const ResponderInput& in) {
    const STankParams& t = MeasuredTank(in);
    const std::uint8_t n = in.param;
    // Dereferenced unchecked, so the number must already have passed AcceptsParameter. A kind with
    // no word in ParameterWord, such as the sensor height, sends the scaled height instead.
    const SensorParameterInfo& p = *FindSensorParameter(n);
    if (p.value == ParameterValue::Id) {
        BeginReply(reply, in.unit, HostCommand::Parameter, 9);
        HexByte(reply, n);
        HexId(reply, *ParameterId(t, p, n));
    } else {
        const std::uint32_t* word = ParameterWord(t, p, n);
        BeginReply(reply, in.unit, HostCommand::Parameter, 3);
        HexByte(reply, n);
        HexWord(reply, word ? *word : ScaledSensorHeight(t.Hsens));
    }
    FinishReply(reply);
    return true;
}

bool RespondProductLevel(std::string& reply, const ResponderInput& in) {
    return TenthsReply(reply, in, HostCommand::ProductLevel, MeasuredTank(in).Hoil, 0);
}

bool RespondWaterLevel(std::string& reply, const ResponderInput& in) {
    const STankParams& t = MeasuredTank(in);
    // The stand height is added, so Hh2o 500 with Hadd 120 sends 620 as 003E 00.
    return TenthsReply(reply, in, HostCommand::WaterLevel, t.Hh2o + t.Hadd, 0);
}

bool RespondAverageTemperature(std::string& reply, const ResponderInput& in) {
    BeginReply(reply, in.unit, HostCommand::AverageTemperature, 4);
    HexSignedTenths(reply, MeasuredTank(in).T);
    HexByte(reply, static_cast<std::uint32_t>(LiveTank(in).NumDT));
    FinishReply(reply);
    return true;
}

bool RespondThermometer(std::string& reply, const ResponderInput& in) {
    const std::uint8_t n = in.param;
    const STankParams& t = MeasuredTank(in);
    BeginReply(reply, in.unit, HostCommand::Thermometer, 5);
    HexByte(reply, n);
    // Sensors count from 1, so sensor n is fitted when n is at most NumDT, and its reading sits at
    // index n - 1.
    if (t.NumDT < n) {
        NotFitted(reply, HostCommand::Thermometer);
    } else {
        HexSignedTenths(reply, t.Tn[n - 1]);
        HexByte(reply, 0);
    }
    FinishReply(reply);
    return true;
}

bool RespondAverageDensity(std::string& reply, const ResponderInput& in) {
    return TenthsReply(reply, in, HostCommand::AverageDensity, MeasuredTank(in).P,
                       static_cast<std::uint32_t>(LiveTank(in).NumDP));
}

bool RespondReducedDensity(std::string& reply, const ResponderInput& in) {
    // Preduced is a floating value. NaN and negative values go out as 0, and fractions beyond the
    // tenths are dropped.
    return TenthsReply(reply, in, HostCommand::ReducedDensity,
                       TruncateToUint32(MeasuredTank(in).Preduced),
                       static_cast<std::uint32_t>(LiveTank(in).NumDP));
}

bool RespondDensitometer(std::string& reply, const ResponderInput& in) {
    const std::uint8_t n = in.param;
    const STankParams& t = MeasuredTank(in);
    BeginReply(reply, in.unit, HostCommand::Densitometer, 5);
    HexByte(reply, n);
    if (t.NumDP < n) {
        NotFitted(reply, HostCommand::Densitometer);
    } else {
        // Each densitometer's correction from Padd is added to its raw reading.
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
    // Two bytes each for height and stand, one each for the two counts, then a word per sensor: 2
    // thermometers and 1 densitometer give 12.
    BeginReply(reply, in.unit, HostCommand::SensorConfiguration,
               static_cast<std::uint8_t>(6 + 2 * (numDT + numDP)));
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
    BeginReply(reply, in.unit, HostCommand::Layer, 3);
    HexByte(reply, in.param);
    // Only whole units go out, because the tenths of Hlay1 are dropped.
    HexWord(reply, MeasuredTank(in).Hlay1 / 10);
    FinishReply(reply);
    return true;
}

bool RespondDensitometerTemperature(std::string& reply, const ResponderInput& in) {
    const std::uint8_t n = in.param;
    BeginReply(reply, in.unit, HostCommand::DensitometerTemperature, 5);
    HexByte(reply, n);
    HexSignedTenths(reply, MeasuredTank(in).TPn[n]);
    HexByte(reply, 0);
    FinishReply(reply);
    return true;
}

bool RespondVolume(std::string& reply, const ResponderInput& in) {
    return LongTenthsReply(reply, in, HostCommand::Volume, MeasuredTank(in).Voil);
}

bool RespondMass(std::string& reply, const ResponderInput& in) {
    return LongTenthsReply(reply, in, HostCommand::Mass, MeasuredTank(in).Moil);
}

// Busy and idle share the same command and length, and only the status word tells them apart.
void BuildStatusReply(std::string& reply, std::uint8_t unit) {
    BeginReply(reply, unit, HostCommand::Status, 2);
    HexWord(reply, StatusIdle);
    FinishReply(reply);
}

void BuildBusyReply(std::string& reply, std::uint8_t unit) {
    BeginReply(reply, unit, HostCommand::Status, 2);
    HexWord(reply, StatusBusy);
    FinishReply(reply);
}

}  // namespace hostlink
