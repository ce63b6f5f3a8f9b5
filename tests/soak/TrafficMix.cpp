#include "TrafficMix.h"

using namespace model;

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

}  // namespace

TrafficMix::TrafficMix(const RequestTable& table, std::uint32_t seed)
    : table_(table), random_(seed) {}

std::string& TrafficMix::Add(TrafficUnit& unit) {
    if (unit.writes.size() == unit.count) unit.writes.emplace_back();
    std::string& out = unit.writes[unit.count++];
    out.clear();
    return out;
}

void TrafficMix::AnyRequest(std::string& out) {
    const auto& requests = table_.Requests();
    const RequestEntry* pick = requests[Roll(static_cast<std::uint32_t>(requests.size()))];
    // Most of the table is kept silent (wrong units, unknown commands); answered ones come more
    // often than that.
    if (pick->reply.empty() && Roll(3) != 0)
        pick = requests[Roll(static_cast<std::uint32_t>(requests.size()))];
    out += pick->frame;
}

void TrafficMix::BadFcs(std::string& out) {
    AnyRequest(out);
    // One FCS digit becomes another hex digit, so the frame is whole but its sum is wrong.
    const std::size_t digit = out.size() - 4 + Roll(2);
    const char was = out[digit];
    char now = was;
    while (now == was || (now | 0x20) == (was | 0x20))
        now = HexDigits[Roll(16)];
    out[digit] = now;
}

void TrafficMix::Noise(std::string& out, std::size_t most) {
    const std::size_t length = 1 + Roll(static_cast<std::uint32_t>(most));
    for (std::size_t i = 0; i < length; ++i) {
        char c = '@';
        while (c == '@' || c == '\0')
            c = static_cast<char>(Roll(256));
        out += c;
    }
}

void TrafficMix::LongText(std::string& out) {
    // More than one read can take: the link hands it over in two batches, neither a request.
    out += '@';
    const std::size_t length = 1000 + Roll(600);
    for (std::size_t i = 0; i < length; ++i)
        out += HexDigits[Roll(16)];
    out += "*\r";
}

void TrafficMix::Next(TrafficUnit& unit) {
    Fill(unit);
    // A text that does not end with a carriage return is handed over only once the line has
    // been quiet for the silence. Most lines of noise are given one, so that a soak of many
    // units stays quick, while the silence still ends a text now and then.
    std::string& last = unit.writes[unit.count - 1];
    if ((last.empty() || last.back() != '\r') && Roll(PauseOneIn) != 0) last += '\r';
}

void TrafficMix::Fill(TrafficUnit& unit) {
    using Kind = TrafficUnit::Kind;
    unit.count = 0;
    unit.oneReadEach = false;
    unit.frames = 1;
    const std::uint32_t roll = Roll(100);
    if (roll < 40) {
        unit.kind = Kind::Request;
        AnyRequest(Add(unit));
    } else if (roll < 52) {
        unit.kind = Kind::BadFcs;
        BadFcs(Add(unit));
    } else if (roll < 62) {
        unit.kind = Kind::Split;
        std::string& whole = Add(unit);
        AnyRequest(whole);
        const std::size_t cut = 1 + Roll(static_cast<std::uint32_t>(whole.size() - 1));
        Add(unit).assign(unit.writes[0], cut, std::string::npos);
        unit.writes[0].resize(cut);
        // Mostly the pieces follow each other at once, as a line delivers a request, and the
        // link joins them; now and then the line pauses past the silence between them, and the
        // pieces are judged apart. Each pause costs the silence, so pauses stay rare.
        unit.oneReadEach = Roll(PauseOneIn) == 0;
    } else if (roll < 70) {
        unit.kind = Kind::Oversize;
        std::string& out = Add(unit);
        if (Roll(2) == 0) {
            const auto& oversize = table_.Oversize();
            out += oversize[Roll(static_cast<std::uint32_t>(oversize.size()))]->frame;
        } else {
            LongText(out);
        }
    } else if (roll < 83) {
        unit.kind = Kind::Noise;
        Noise(Add(unit), 120);
    } else if (roll < 85) {
        // A zero byte ends the text the dispatcher sees; what follows it in that read is lost.
        unit.kind = Kind::ZeroByteNoise;
        std::string& out = Add(unit);
        if (Roll(2) == 0) Noise(out, 40);
        out += '\0';
        if (Roll(2) == 0) {
            AnyRequest(out);
        } else {
            Noise(out, 40);
        }
    } else if (roll < 93) {
        // Several frames in one write: one read, and only the first frame counts.
        unit.kind = Kind::Burst;
        std::string& out = Add(unit);
        unit.frames = 2 + static_cast<int>(Roll(5));
        for (int i = 0; i < unit.frames; ++i) {
            const std::uint32_t what = Roll(3);
            if (what == 0) {
                AnyRequest(out);
            } else if (what == 1) {
                BadFcs(out);
            } else {
                Noise(out, 30);
            }
        }
    } else {
        // A quick run of writes that the link may take in one read or several. Only the first
        // can be a request, so no reply can overtake another.
        unit.kind = Kind::WriteBurst;
        unit.frames = 3 + static_cast<int>(Roll(4));
        AnyRequest(Add(unit));
        for (int i = 1; i < unit.frames; ++i) {
            std::string& out = Add(unit);
            if (Roll(2) == 0) {
                BadFcs(out);
            } else {
                Noise(out, 60);
            }
        }
    }
}
