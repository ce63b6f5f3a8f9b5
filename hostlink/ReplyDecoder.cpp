#include "hostlink/ReplyDecoder.h"

#include <cstdio>
#include <optional>

#include "hostlink/Codec.h"

std::string_view CommandName(std::uint8_t command) {
    switch (command) {
        case 0x01:
            return "version";
        case 0x02:
            return "copyright";
        case 0x03:
            return "param";
        case 0x04:
            return "level";
        case 0x05:
            return "water";
        case 0x06:
            return "temperature";
        case 0x07:
            return "thermometer";
        case 0x08:
            return "density";
        case 0x09:
            return "reduced-density";
        case 0x0A:
            return "densitometer";
        case 0x0C:
            return "status";
        case 0x0D:
            return "sensors";
        case 0x0E:
            return "layer";
        case 0x0F:
            return "densitometer-temperature";
        case 0x10:
            return "volume";
        case 0x11:
            return "mass";
        case 0x83:
            return "write";
        case 0x8A:
            return "start";
        default:
            return "";
    }
}

namespace {

// Reads the data bytes of a frame one after another; running past the end marks it short.
class ByteReader {
public:
    explicit ByteReader(std::string_view digits) : digits_(digits) {}
    std::uint32_t Byte() {
        const auto b = ReadHexPair(digits_, pos_);
        pos_ += 2;
        if (!b) short_ = true;
        return b.value_or(0);
    }
    std::uint32_t Word() {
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

std::string Hex(std::uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

// whole as a word, then the tenths digit
std::string Tenths(ByteReader& r) {
    const std::uint32_t whole = r.Word();
    return Fixed(whole + r.Byte() / 10.0, 1);
}

// sign byte, whole byte, tenths byte
std::string SignedTenths(ByteReader& r) {
    const bool negative = r.Byte() == 0xFF;
    const std::uint32_t whole = r.Byte();
    const double v = whole + r.Byte() / 10.0;
    return Fixed(negative ? -v : v, 1);
}

// four-byte whole part, then a tenths byte that carries the sign of the value
std::string LongTenths(ByteReader& r) {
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

void DecodeParameter(ByteReader& r, std::vector<DecodedField>& f) {
    const std::uint32_t n = r.Byte();
    f.push_back({"parameter", Hex(n, 2), ""});
    if (n >= 0x01 && n <= 0x08)
        f.push_back({"HT" + std::to_string(n), std::to_string(r.Word()), "mm"});
    else if (n >= 0x09 && n <= 0x0B)
        f.push_back({"HP" + std::to_string(n - 8), std::to_string(r.Word()), "mm"});
    else if (n >= 0x0D && n <= 0x0F) {
        const auto v = static_cast<std::int16_t>(r.Word());
        f.push_back({"Padd" + std::to_string(n - 12), Fixed(v / 10.0, 1), "kg/m3"});
    } else if (n >= 0x81 && n <= 0x88)
        f.push_back({"IDT" + std::to_string(n - 0x80), Id(r), ""});
    else if (n >= 0x89 && n <= 0x8B)
        f.push_back({"IDP" + std::to_string(n - 0x88), Id(r), ""});
    else if (n == 0x90)
        f.push_back({"Hadd", Fixed(r.Word() / 10.0, 1), "mm"});
    else if (n == 0x91)
        f.push_back({"Hsens-scaled", std::to_string(r.Word()), ""});
}

void DecodeIndexed(ByteReader& r, std::vector<DecodedField>& f, const char* what,
                   std::uint32_t absentMark, bool density) {
    const std::uint32_t n = r.Byte();
    f.push_back({what, std::to_string(n), ""});
    ByteReader peek = r;
    if (peek.Long() == absentMark) {
        r.Long();
        f.push_back({"fitted", "no", ""});
        return;
    }
    if (density)
        f.push_back({"density", Tenths(r), "kg/m3"});
    else
        f.push_back({"temperature", SignedTenths(r), "°C"});
    r.Byte();
}

void DecodeData(std::uint8_t command, std::string_view data, DecodedReply& d) {
    ByteReader r(data);
    auto& f = d.fields;
    switch (command) {
        case 0x01:
        case 0x02: {
            std::string text;
            for (std::size_t k = 0; k < data.size() / 2; ++k)
                text += static_cast<char>(r.Byte());
            f.push_back({command == 0x01 ? "version" : "copyright", "\"" + text + "\"", ""});
            break;
        }
        case 0x03:
            DecodeParameter(r, f);
            break;
        case 0x04:
            f.push_back({"level", Tenths(r), "mm"});
            r.Byte();
            break;
        case 0x05:
            f.push_back({"water+stand", Tenths(r), "mm"});
            r.Byte();
            break;
        case 0x06:
            f.push_back({"temperature", SignedTenths(r), "°C"});
            f.push_back({"thermometers", std::to_string(r.Byte()), ""});
            break;
        case 0x07:
            DecodeIndexed(r, f, "thermometer", 0x00000090, false);
            break;
        case 0x08:
        case 0x09:
            f.push_back({command == 0x08 ? "density" : "reduced-density", Tenths(r), "kg/m3"});
            f.push_back({"densitometers", std::to_string(r.Byte()), ""});
            break;
        case 0x0A:
            DecodeIndexed(r, f, "densitometer", 0x000000B0, true);
            break;
        case 0x0C: {
            const std::uint32_t s = r.Word();
            f.push_back({"state", s == 0x0007 ? "idle" : s == 0x8403 ? "busy" : Hex(s, 4), ""});
            break;
        }
        case 0x0D: {
            f.push_back({"Hsens-scaled", std::to_string(r.Word()), ""});
            f.push_back({"Hadd", Fixed(r.Word() / 10.0, 1), "mm"});
            const std::uint32_t dt = r.Byte();
            const std::uint32_t dp = r.Byte();
            f.push_back({"thermometers", std::to_string(dt), ""});
            f.push_back({"densitometers", std::to_string(dp), ""});
            for (std::uint32_t k = 0; k < dt && !r.Short(); ++k)
                f.push_back({"HT" + std::to_string(k + 1), std::to_string(r.Word()), "mm"});
            for (std::uint32_t k = 0; k < dp && !r.Short(); ++k)
                f.push_back({"HP" + std::to_string(k + 1), std::to_string(r.Word()), "mm"});
            break;
        }
        case 0x0E:
            f.push_back({"layer", std::to_string(r.Byte()), ""});
            f.push_back({"level", std::to_string(r.Word()), "mm"});
            break;
        case 0x0F:
            f.push_back({"densitometer", std::to_string(r.Byte()), ""});
            f.push_back({"temperature", SignedTenths(r), "°C"});
            r.Byte();
            break;
        case 0x10:
            f.push_back({"volume", LongTenths(r), "l"});
            r.Byte();
            break;
        case 0x11:
            f.push_back({"mass", LongTenths(r), "kg"});
            r.Byte();
            break;
        case 0x83:
            f.push_back({"written", Hex(r.Byte(), 2), ""});
            r.Byte();
            break;
        default:
            break;
    }
    d.complete = !r.Short();
}

}  // namespace

DecodedReply DecodeReply(std::string_view text) {
    DecodedReply d;
    const ParseResult p = ParseRequestDetailed(text);
    if (p.status == ParseStatus::NotARequest) return d;
    d.frame = true;
    d.fcsOk = p.status == ParseStatus::Ok;
    d.expectedFcs = p.expectedFcs;
    d.receivedFcs = p.receivedFcs;
    d.unit = p.request.unit;
    d.command = p.request.command;
    d.busy = d.command == 0x0C && p.request.data == "8403";
    DecodeData(d.command, p.request.data, d);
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
        s += f.name + "=" + f.value;
        if (!f.unit.empty()) s += " " + f.unit;
    }
    return s;
}
