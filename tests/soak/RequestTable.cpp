#include "RequestTable.h"

#include <cctype>
#include <utility>

#include "hostlink/Dispatcher.h"
#include "support/Frame.h"
#include "support/ManualClock.h"

using namespace model;
using namespace hostlink;

std::string HexBytes(std::uint64_t value, int bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        const auto b = static_cast<unsigned>(value >> (8 * i)) & 0xFF;
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

std::string RequestTable::BusyReply(std::uint8_t unit) {
    return Frame("@" + HexBytes(unit, 1) + "0C028403");
}

RequestTable::RequestTable(const SystemState& state) {
    entries_.reserve(600);
    // Every read command for a spread of units, the broadcast unit, one past the last tank.
    for (std::uint8_t unit : {0x00, 0x05, 0x0F, 0xF0, 0x10}) {
        for (std::uint8_t command :
             {0x01, 0x02, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0C, 0x0D, 0x10, 0x11, 0x0B, 0x12, 0xFF}) {
            Add(unit, command, "", false);
        }
        for (int p : {0x01, 0x08, 0x09, 0x0B, 0x0D, 0x0F, 0x81, 0x88, 0x89, 0x8B, 0x90, 0x91, 0x00,
                      0x0C, 0x92})
            Add(unit, 0x03, HexBytes(static_cast<unsigned>(p), 1), false);
        // Sensor numbers inside and just outside their ranges.
        const std::pair<std::uint8_t, std::vector<unsigned>> numbered[] = {
            {0x07, {0, 1, 8, 9}}, {0x0A, {0, 1, 3, 4}}, {0x0E, {0, 1, 2}}, {0x0F, {0, 2, 3}}};
        for (const auto& [command, numbers] : numbered) {
            for (unsigned n : numbers)
                Add(unit, command, HexBytes(n, 1), false);
        }
        // Commands that take a parameter but arrive without one.
        Add(unit, 0x03, "", false);
        Add(unit, 0x83, "", false);
        Add(unit, 0x8A, "", false);
    }
    Add(0x0E, 0x0C, "", true);
    Add(0x0A, 0x04, "", true);

    // Writes put back the value a field already has, so the replies above stay true for the
    // whole soak even though every write is followed by a measurement.
    for (std::uint8_t unit : {0x00, 0x07, 0x0F, 0xF0, 0x10}) {
        const STankParams& t = state.Tanks[unit & 0x0F];
        Add(unit, 0x83, "01" + HexBytes(t.HT[0], 2), false);
        Add(unit, 0x83, "0B" + HexBytes(t.HP[2], 2), false);
        Add(unit, 0x83, "0D" + HexBytes(t.Padd[0], 2), false);
        Add(unit, 0x83, "90" + HexBytes(t.Hadd, 2), false);
        Add(unit, 0x83, "910600", false);  // the start-up request: acknowledged, stores nothing
        Add(unit, 0x83, "920000", false);  // no such parameter: silence, but a measurement
        std::string id;
        for (std::uint8_t b : t.IDT[3])
            id += HexBytes(b, 1);
        Add(unit, 0x83, "84" + id, false);
    }
    Add(0x03, 0x83, "0101", false);  // a number value cut short

    // Valid frames that declare more data than a request may carry.
    for (int bytes : {54, 60, 200, 255})
        Add(0x01, 0x04, std::string(2 * static_cast<std::size_t>(bytes), '7'), false);

    for (RequestEntry& e : entries_) {
        Answer(state, e);
        byHead_[std::string_view(e.frame).substr(0, e.frame.size() - 1)] = &e;
        (e.oversize ? oversize_ : requests_).push_back(&e);
    }
}

void RequestTable::Add(std::uint8_t unit, std::uint8_t command, std::string_view data,
                       bool lowerCase) {
    std::string body = "@" + HexBytes(unit, 1) + HexBytes(command, 1) +
                       HexBytes(data.size() / 2, 1) + std::string(data);
    if (lowerCase) {
        for (char& c : body)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    RequestEntry e;
    e.frame = Frame(body);
    e.unit = unit;
    e.oversize = data.size() / 2 > MaxRequestDataBytes;
    entries_.push_back(std::move(e));
}

void RequestTable::Answer(const SystemState& state, RequestEntry& entry) const {
    SystemState copy = state;
    ManualClock clock;
    ManualTimer timer1(clock), timer2(clock), timer3(clock);
    Dispatcher reference(copy, timer1, timer2, timer3, {});
    if (const auto reply = reference.DispatchRequest(entry.frame)) entry.reply = *reply;
    entry.startsMeasurement = timer1.Enabled();
}

const RequestEntry* RequestTable::Match(std::string_view batch) const {
    if (batch.empty() || batch.front() != '@') return nullptr;
    const std::size_t star = batch.find('*');
    if (star == std::string_view::npos) return nullptr;
    const auto found = byHead_.find(batch.substr(0, star + 1));
    return found == byHead_.end() ? nullptr : found->second;
}
