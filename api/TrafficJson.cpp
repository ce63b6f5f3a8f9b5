/*
 * Turns traffic monitor rows and counters into JSON objects for the control API. A row's texts
 * come from the monitor's own helpers, so a script sees what the monitor window shows. Each
 * helper's std::string is read as UTF-8.
 */
#include "api/TrafficJson.h"

#include "monitor/FrameDescription.h"

#include "model/ByteText.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;

namespace api {

namespace {

// The length is passed explicitly, so the whole string is converted, embedded NULs included.
QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QJsonObject TrafficRowToJson(std::uint64_t id, const TrafficRow& row) {
    // Any direction other than Received is shown as "sent".
    const bool received = row.direction == TrafficDirection::Received;
    return {{QStringLiteral("id"), static_cast<qint64>(id)},
            {QStringLiteral("timeMs"), static_cast<qint64>(row.timeMs)},
            {QStringLiteral("direction"),
             received ? QStringLiteral("received") : QStringLiteral("sent")},
            {QStringLiteral("unit"), Text(UnitText(row.text))},
            {QStringLiteral("text"), Text(EscapedText(row.text))},
            {QStringLiteral("hex"), Text(SpacedHexText(row.text))},
            {QStringLiteral("description"), Text(DescribeRow(row))},
            {QStringLiteral("result"), Text(ResultText(row))},
            {QStringLiteral("faults"), Text(FaultText(row.faults, row.delayMs))}};
}

QJsonObject CountersToJson(const TrafficCounters& c) {
    // Converts every unsigned counter to qint64, the widest integer a QJsonValue holds.
    const auto n = [](std::uint64_t v) { return static_cast<qint64>(v); };
    return {{QStringLiteral("received"), n(c.received)},
            {QStringLiteral("validRequests"), n(c.validRequests)},
            {QStringLiteral("repliesSent"), n(c.repliesSent)},
            {QStringLiteral("busyReplies"), n(c.busyReplies)},
            {QStringLiteral("badFcs"), n(c.badFcs)},
            {QStringLiteral("notARequest"), n(c.notARequest)},
            {QStringLiteral("unitFiltered"), n(c.unitFiltered)},
            {QStringLiteral("unknownCommand"), n(c.unknownCommand)},
            {QStringLiteral("rejected"), n(c.rejected)},
            {QStringLiteral("transmissionErrors"), n(c.transmissionErrors)},
            {QStringLiteral("lastUs"), static_cast<qint64>(c.lastUs)},
            {QStringLiteral("maxUs"), static_cast<qint64>(c.maxUs)}};
}

}  // namespace api
