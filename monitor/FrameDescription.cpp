/*
 * Makes the Russian texts of a monitor row from its raw text and facts, only when the row is
 * shown. Requests are parsed with ParseRequestDetailed and replies are decoded with DecodeReply.
 * Both texts begin with CommandText and go on with fields, data or a parameter write, worded
 * through the RussianNames lookups. ResultText joins the dispatcher's outcome, or whether a reply
 * was written, with FaultText's list of injected faults. The functions keep no state, so they can
 * be called in any order.
 */
#include "monitor/FrameDescription.h"

#include <optional>
#include <vector>

#include "faults/FaultInjector.h"
#include "hostlink/Codec.h"
#include "hostlink/Commands.h"
#include "hostlink/ReplyDecoder.h"
#include "model/ByteText.h"
#include "monitor/RussianNames.h"

using namespace model;
using namespace hostlink;
using namespace faults;

namespace monitor {

namespace {

// Only the low byte is used, so 0x1A5 gives the two digits of 0xA5.
std::string HexPair(unsigned value) {
    std::string s;
    AppendHexByte(s, static_cast<std::uint8_t>(value & 0xFFu));
    return s;
}

// "0x04 уровень НП", or "0x55" for a code not in the table.
std::string CommandText(std::uint8_t command) {
    std::string s = "0x" + HexPair(command);
    const std::string_view name = CommandNameRu(command);
    if (!name.empty()) {
        s += ' ';
        s += name;
    }
    return s;
}

// The parameter and value of a write: "0x90 высота подставки: 150.0 мм", the value formed as a
// read of the parameter shows it, so that a write and the read after it look alike. "" for a
// parameter number that selects nothing, whose data are then shown as they came.
std::string WriteText(std::string_view data) {
    // The parameter number is the first two hex digits of the data. An unreadable pair or an
    // unknown number gives "", and DescribeRequest then shows the raw data.
    const std::optional<std::uint8_t> number = ReadHexPair(data, 0);
    if (!number) return {};
    const SensorParameterInfo* parameter = FindSensorParameter(*number);
    if (!parameter) return {};
    std::string s = "0x" + HexPair(*number) + ' ' + ParameterNameRu(*number);
    // The responder acknowledges this one and stores nothing.
    if (!parameter->writable) return s + " (не записывается)";
    bool complete = false;
    // The second decoded field carries the value. An incomplete decode, or fewer than two fields,
    // shows the raw digits rather than a partial value.
    const std::vector<DecodedField> fields = DecodeParameterData(data, complete);
    if (!complete || fields.size() < 2) {
        s += ", данные: ";
        s += data;
        return s + " (данные неполные)";
    }
    const DecodedField& value = fields[1];
    s += ": ";
    s += value.value;
    if (!value.unit.empty()) {
        s += ' ';
        s += UnitRu(value.unit);
    }
    return s;
}

}  // namespace

std::string DescribeReply(std::string_view text) {
    const DecodedReply d = DecodeReply(text);
    if (!d.frame) return {};
    std::string s = CommandText(d.command);
    const std::string_view commandName = CommandNameRu(d.command);
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const DecodedField& f = d.fields[i];
        s += i == 0 ? ": " : ", ";
        const std::string_view label = FieldLabelRu(d.command, f.name);
        // A sensor or layer number is shown as "№ 3", without a colon.
        if (label == "№") {
            s += "№ ";
        } else if (i != 0 || label != commandName) {
            s += label;
            s += ": ";
        }
        s += ValueRu(f.value);
        if (!f.unit.empty()) {
            s += ' ';
            s += UnitRu(f.unit);
        }
    }
    if (!d.complete) s += " (данные неполные)";
    return s;
}

std::string DescribeRequest(std::string_view text) {
    const ParseResult p = ParseRequestDetailed(text);
    // Only a text that is no request at all gives ""; any other status is still described from
    // what was parsed.
    if (p.status == ParseStatus::NotARequest) return {};
    std::string s = CommandText(p.request.command);
    // A write whose parameter cannot be named falls through to the plain data text below.
    if (p.request.command == static_cast<std::uint8_t>(HostCommand::Write)) {
        const std::string write = WriteText(p.request.data);
        if (!write.empty()) return s + ", " + write;
    }
    if (!p.request.data.empty()) {
        s += ", данные: ";
        s += p.request.data;
    }
    return s;
}

std::string DescribeRow(const TrafficRow& row) {
    return row.direction == TrafficDirection::Received ? DescribeRequest(row.text)
                                                       : DescribeReply(row.text);
}

std::string UnitText(std::string_view text) {
    if (ParseRequestDetailed(text).status == ParseStatus::NotARequest) return {};
    // Characters 1 and 2 of a request text are the unit's hex digits.
    return "0x" + std::string(text.substr(1, 2));
}

std::string SpacedHexText(std::string_view text) {
    std::string s;
    // Two digits and a blank per byte: three bytes give "01 02 03", which is one character less
    // than reserved.
    s.reserve(text.size() * 3);
    for (const char c : text) {
        if (!s.empty()) s += ' ';
        s += HexPair(static_cast<unsigned char>(c));
    }
    return s;
}

std::string FaultText(unsigned faults, int delayMs) {
    std::string s;
    const auto add = [&s](std::string_view what) {
        if (!s.empty()) s += ", ";
        s += what;
    };
    if (faults & FaultForcedBusy) add("принудительно «занят»");
    if (faults & FaultUnitSilenced) add("адрес заглушен");
    if (faults & FaultNoReply) add("нет ответа");
    if (faults & FaultBadFcs) add("неверная FCS");
    // delayMs is shown only with FaultDelayed. The order of these checks, not the bit values, sets
    // the order of the words.
    if (faults & FaultDelayed) add("задержка " + std::to_string(delayMs) + " мс");
    return s;
}

std::string ResultText(const TrafficRow& row) {
    std::string s;
    if (row.direction == TrafficDirection::Received) {
        s = OutcomeNameRu(row.outcome);
        if (row.outcome == DispatchOutcome::BadFcs) {
            // For example, "ошибка FCS: ожидалась 31, получена 32".
            s += ": ожидалась " + HexPair(row.expectedFcs) + ", получена " +
                 HexPair(row.receivedFcs);
        }
    } else {
        s = row.written ? "отправлен" : "не отправлен";
    }
    const std::string faults = FaultText(row.faults, row.delayMs);
    if (!faults.empty()) s += "; сбой: " + faults;
    return s;
}

}  // namespace monitor
