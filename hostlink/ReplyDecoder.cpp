/*
 * Turns a reply frame back into named fields for display. DecodeReply reuses the request parser
 * for the header and check sums, then looks the command up in the command table. DecodeData walks
 * the data with a ByteReader in the layout the table gives, reading each value the way the
 * responders' encodings wrote it. The reader never stops: a pair that cannot be read counts as 0
 * and sets its short flag, which becomes DecodedReply::complete. A short frame therefore still
 * yields the fields it has.
 */
#include "hostlink/ReplyDecoder.h"

#include <cstdio>

#include "hostlink/Codec.h"
#include "hostlink/Commands.h"

using namespace model;

namespace hostlink {

namespace {

// Reads the data bytes of a frame one after another; running past the end marks it short.
class ByteReader {
public:
    explicit ByteReader(std::string_view digits) : digits_(digits) {}
    // The position moves on even after a failed pair, so every later read fails as well and comes
    // back as 0.
    std::uint32_t Byte() {
        const auto b = ReadHexPair(digits_, pos_);
        pos_ += 2;
        if (!b) short_ = true;
        return b.value_or(0);
    }
    std::uint32_t Word() {
        // The high byte is read in its own statement because the operands of | are unsequenced.
        // Read in one expression, the two bytes could come in either order.
        const std::uint32_t high = Byte();
        return high << 8 | Byte();
    }
    std::uint32_t Long() {
        const std::uint32_t high = Word();
        return high << 16 | Word();
    }
    bool Short() const { return short_; }

private:
    std::string_view digits_;
    std::size_t pos_ = 0;
    bool short_ = false;
};

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Hex(0x3A, 2) gives "0x3A".
std::string Hex(std::uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

// whole as a word, then the tenths digit
std::string Tenths(ByteReader& r) {
    const std::uint32_t whole = r.Word();
    // 04D2 05 gives 1234 + 0.5, shown as "1234.5".
    return Fixed(whole + r.Byte() / 10.0, 1);
}

// sign byte, whole byte, tenths byte
std::string SignedTenths(ByteReader& r) {
    // Only FF marks a negative value, so FF 01 07 gives "-1.7", and any other sign byte reads as
    // positive.
    const bool negative = r.Byte() == 0xFF;
    const std::uint32_t whole = r.Byte();
    const double v = whole + r.Byte() / 10.0;
    return Fixed(negative ? -v : v, 1);
}

// four-byte whole part, then a tenths byte that carries the sign of the value
std::string LongTenths(ByteReader& r) {
    // For negative values the encoder truncates toward zero, so the tenths are negative too. For
    // -2.5, the whole part FFFFFFFE is -2 and the byte FB is -5, which gives -2 - 0.5.
    const auto whole = static_cast<std::int32_t>(r.Long());
    const auto tenths = static_cast<std::int8_t>(r.Byte());
    return Fixed(whole + tenths / 10.0, 1);
}

std::string Id(ByteReader& r) {
    std::string s;
    for (int k = 0; k < 8; ++k)
        s += Hex(r.Byte(), 2).substr(2);
    return s;
}

// The value of a sensor parameter, named as the parameter table names it; sensor counts from 1,
// or 0 for a parameter of one number.
DecodedField ParameterField(const SensorParameterInfo& p, int sensor, ByteReader& r) {
    std::string name(p.name);
    if (sensor != 0) name += std::to_string(sensor);
    std::string value;
    switch (p.value) {
        case ParameterValue::Word:
            value = std::to_string(r.Word());
            break;
        case ParameterValue::Tenths:
            value = Fixed(r.Word() / 10.0, 1);
            break;
        case ParameterValue::SignedTenths:
            // The word is read as signed, so FFF6 is -10, shown as "-1.0".
            value = Fixed(static_cast<std::int16_t>(r.Word()) / 10.0, 1);
            break;
        case ParameterValue::Id:
            value = Id(r);
            break;
    }
    return {name, value, std::string(p.unit)};
}

void DecodeParameter(ByteReader& r, std::vector<DecodedField>& f) {
    const std::uint32_t n = r.Byte();
    f.push_back({"parameter", Hex(n, 2), ""});
    // An unknown number yields only the "parameter" field and reads no further, so the data after
    // it never makes the reply short.
    if (const SensorParameterInfo* p = FindSensorParameter(n))
        f.push_back(ParameterField(*p, SensorNumber(*p, n), r));
}

void DecodeSensorConfiguration(ByteReader& r, std::vector<DecodedField>& f) {
    const auto& height = SensorParameterOf(SensorParameterKind::SensorHeight);
    const auto& stand = SensorParameterOf(SensorParameterKind::StandHeight);
    const auto& thermometer = SensorParameterOf(SensorParameterKind::ThermometerHeight);
    const auto& densitometer = SensorParameterOf(SensorParameterKind::DensitometerHeight);
    f.push_back(ParameterField(height, 0, r));
    f.push_back(ParameterField(stand, 0, r));
    const std::uint32_t dt = r.Byte();
    const std::uint32_t dp = r.Byte();
    f.push_back({"thermometers", std::to_string(dt), ""});
    f.push_back({"densitometers", std::to_string(dp), ""});
    // The loops stop once the reader runs short, so a count larger than the data does not produce
    // a run of zero fields.
    for (std::uint32_t k = 0; k < dt && !r.Short(); ++k)
        f.push_back(ParameterField(thermometer, static_cast<int>(k) + 1, r));
    for (std::uint32_t k = 0; k < dp && !r.Short(); ++k)
        f.push_back(ParameterField(densitometer, static_cast<int>(k) + 1, r));
}

// A reading, after the number of the sensor or layer it is for where the command has one.
void DecodeReading(const CommandInfo& c, ByteReader& r, std::vector<DecodedField>& f) {
    if (c.parameter == ParameterKind::Number) {
        f.push_back({std::string(c.number), std::to_string(r.Byte()), ""});
        ByteReader peek = r;
        // The copy reads ahead without moving r, and the long is consumed only when it equals the
        // mark. A mark of 0 means the command has none.
        if (c.notFitted != 0 && peek.Long() == c.notFitted) {
            r.Long();
            f.push_back({"fitted", "no", ""});
            return;
        }
    }
    std::string value;
    switch (c.reply) {
        case ReplyLayout::Tenths:
            value = Tenths(r);
            break;
        case ReplyLayout::SignedTenths:
            value = SignedTenths(r);
            break;
        case ReplyLayout::LongTenths:
            value = LongTenths(r);
            break;
        default:
            value = std::to_string(r.Word());
            break;
    }
    f.push_back({std::string(c.reading), value, std::string(c.unit)});
    // The Word layout has no trailing byte.
    if (c.reply == ReplyLayout::Word) return;
    const std::uint32_t last = r.Byte();
    // For averages the last byte is the sensor count. Where the table names no count, the byte is
    // read and dropped.
    if (!c.count.empty()) f.push_back({std::string(c.count), std::to_string(last), ""});
}

void DecodeData(const CommandInfo& c, std::string_view data, DecodedReply& d) {
    ByteReader r(data);
    auto& f = d.fields;
    switch (c.reply) {
        case ReplyLayout::None:
            break;
        case ReplyLayout::Text: {
            std::string text;
            // The character count comes from the data's size, not from the length byte, and an odd
            // trailing digit is ignored.
            for (std::size_t k = 0; k < data.size() / 2; ++k)
                text += static_cast<char>(r.Byte());
            f.push_back({std::string(c.reading), "\"" + text + "\"", ""});
            break;
        }
        case ReplyLayout::SensorParameter:
            DecodeParameter(r, f);
            break;
        case ReplyLayout::Tenths:
        case ReplyLayout::SignedTenths:
        case ReplyLayout::LongTenths:
        case ReplyLayout::Word:
            DecodeReading(c, r, f);
            break;
        case ReplyLayout::Status: {
            const std::uint32_t s = r.Word();
            f.push_back({std::string(c.reading),
                         s == StatusIdle   ? "idle"
                         : s == StatusBusy ? "busy"
                                           : Hex(s, 4),
                         ""});
            break;
        }
        case ReplyLayout::SensorConfiguration:
            DecodeSensorConfiguration(r, f);
            break;
        case ReplyLayout::Acknowledge:
            f.push_back({std::string(c.reading), Hex(r.Byte(), 2), ""});
            // The second byte is read only so that a frame missing it is marked short.
            r.Byte();
            break;
    }
    d.complete = !r.Short();
}

}  // namespace

DecodedReply DecodeReply(std::string_view text) {
    DecodedReply d;
    const ParseResult p = ParseRequestDetailed(text);
    // Anything that is not shaped like a frame comes back with frame false and every other field
    // as DecodedReply starts.
    if (p.status == ParseStatus::NotARequest) return d;
    d.frame = true;
    // A frame with a bad check sum is still decoded, with fcsOk false.
    d.fcsOk = p.status == ParseStatus::Ok;
    d.expectedFcs = p.expectedFcs;
    d.receivedFcs = p.receivedFcs;
    d.unit = p.request.unit;
    d.command = p.request.command;
    d.busy = d.command == static_cast<std::uint8_t>(HostCommand::Status) && p.request.length == 2 &&
             ByteReader(p.request.data).Word() == StatusBusy;
    // A command missing from the table reads no data, so the reply stays complete.
    d.complete = true;
    if (const CommandInfo* c = FindCommand(d.command)) DecodeData(*c, p.request.data, d);
    return d;
}

std::vector<DecodedField> DecodeParameterData(std::string_view data, bool& complete) {
    ByteReader r(data);
    std::vector<DecodedField> fields;
    DecodeParameter(r, fields);
    complete = !r.Short();
    return fields;
}

std::string FormatFields(const std::vector<DecodedField>& fields) {
    std::string s;
    for (const auto& f : fields) {
        if (!s.empty()) s += ", ";
        // Each field reads name=value, followed by its unit after a space when it has one, with ",
        // " between fields.
        s += f.name + "=" + f.value;
        if (!f.unit.empty()) s += " " + f.unit;
    }
    return s;
}

}  // namespace hostlink
