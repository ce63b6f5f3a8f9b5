/*
 * Answers every control API request except the event stream. Handle finds the route whose path
 * pattern fits and parses a JSON body when the route takes one. Dispatch then picks the method
 * that reads or changes the station. Tank, link, traffic, fault and save requests act on the
 * station directly, while process and scenario requests go to ProcessResources. Every refusal
 * comes back as an ApiReply error with a status and a key.
 */
#include "api/ApiResources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonParseError>
#include <optional>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "api/FaultJson.h"
#include "api/TankJson.h"
#include "api/TrafficJson.h"
#include "model/TankRules.h"
#include "station/Station.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

namespace api {

namespace {

// A reply of /traffic holds at most this many rows; "next" continues after them.
constexpr std::uint64_t MaxTrafficRows = 1000;

// Both Handle's matching and a 405's Allow list come from this table, in this order. For example,
// DELETE /tanks/1 is answered "Allowed: GET, PATCH".
const std::vector<ApiRoute> RouteTable = {
    {"GET", "/tanks", false},
    {"GET", "/tanks/{n}", false},
    {"PATCH", "/tanks/{n}", true},
    {"POST", "/measurement", false},
    {"GET", "/status", false},
    {"PUT", "/link", true},
    {"GET", "/traffic", false},
    {"GET", "/events", false},
    {"GET", "/faults", false},
    {"PUT", "/faults", true},
    {"DELETE", "/faults", false},
    {"POST", "/save", false},
    {"GET", "/openapi.json", false},
    {"GET", "/tanks/{n}/process", false},
    {"PUT", "/tanks/{n}/process", true},
    {"PATCH", "/tanks/{n}/process", true},
    {"GET", "/scenario", false},
    {"PUT", "/scenario", true},
    {"POST", "/scenario/start", false},
    {"POST", "/scenario/pause", false},
    {"POST", "/scenario/stop", false},
};

// The arguments of a path that fits the pattern, or false.
bool Match(const char* pattern, const QString& path, QStringList& args) {
    // Both sides split on '/', so "/tanks/3" gives "", "tanks", "3" against "", "tanks", "{n}",
    // and args becomes {"3"}. A trailing slash adds an empty segment, so "/tanks/" fits
    // "/tanks/{n}" with an empty argument.
    const QStringList want = QString::fromLatin1(pattern).split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    if (want.size() != have.size()) return false;
    QStringList found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char('{'))) {
            found << have[i];
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    args = found;
    return true;
}

int TankIndex(const QString& arg) {
    bool ok = false;
    const int n = arg.toInt(&ok);
    // The text must be the number's own decimal form, so "01" is refused although toInt reads it
    // as 1. The result is zero-based: "3" gives 2, and anything outside 1 to TankCount gives -1.
    return ok && n >= 1 && n <= TankCount && arg == QString::number(n) ? n - 1 : -1;
}

ApiReply NoTank(const QString& arg) {
    return ApiReply::Error(404, "not-found",
                           QStringLiteral("No tank %1: tanks are 1 to %2").arg(arg).arg(TankCount));
}

}  // namespace

ApiResources::ApiResources(Station& station, const void* viewer, ApiTexts texts)
    : station_(station), viewer_(viewer), texts_(std::move(texts)), processes_(station) {}

const std::vector<ApiRoute>& ApiResources::Routes() {
    return RouteTable;
}

ApiReply ApiResources::Handle(const QByteArray& method, const QString& path, const QUrlQuery& query,
                              const QByteArray& body) {
    // Collects the methods of routes whose path fits but whose method does not. If no route fits
    // both, a non-empty list makes the answer 405 rather than 404.
    QStringList allowed;
    for (const ApiRoute& route : RouteTable) {
        QStringList args;
        if (!Match(route.path, path, args)) continue;
        if (method != route.method) {
            allowed << QString::fromLatin1(route.method);
            continue;
        }
        QJsonObject object;
        // The body is parsed before the tank number is checked, so a malformed body sent to an
        // unknown tank answers 400 rather than 404.
        if (route.takesBody) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(body, &error);
            if (error.error != QJsonParseError::NoError)
                return ApiReply::Error(400, "bad-json",
                                       QStringLiteral("Malformed JSON at offset %1: %2")
                                           .arg(error.offset)
                                           .arg(error.errorString()));
            if (!document.isObject())
                return ApiReply::Error(400, "bad-json", QStringLiteral("A JSON object expected"));
            object = document.object();
        }
        return Dispatch(route, args, query, object);
    }
    if (!allowed.isEmpty()) {
        ApiReply reply = ApiReply::Error(405, "method-not-allowed",
                                         QStringLiteral("Allowed: ") + allowed.join(", "));
        reply.allow = allowed.join(", ").toLatin1();
        return reply;
    }
    return ApiReply::Error(404, "not-found", QStringLiteral("No such resource: ") + path);
}

ApiReply ApiResources::Dispatch(const ApiRoute& route, const QStringList& args,
                                const QUrlQuery& query, const QJsonObject& body) {
    const std::string_view method = route.method;
    const std::string_view path = route.path;
    if (path == "/tanks") return Tanks();
    if (path == "/tanks/{n}") return method == "GET" ? Tank(args[0]) : PatchTank(args[0], body);
    if (path == "/measurement") return Measurement();
    if (path == "/status") return Status();
    if (path == "/link") return Link(body);
    if (path == "/traffic") return Traffic(query);
    if (path == "/faults") {
        if (method == "GET") return Faults();
        // DELETE is the only other method the table gives /faults, so anything that is not GET or
        // PUT clears.
        return method == "PUT" ? PutFaults(body) : ClearFaults();
    }
    if (path == "/save") return Save();
    if (path == "/openapi.json") return OpenApi();
    if (path == "/tanks/{n}/process") {
        const int i = TankIndex(args[0]);
        if (i < 0) return NoTank(args[0]);
        if (method == "GET") return processes_.GetProcess(i);
        return method == "PUT" ? processes_.PutProcess(i, body) : processes_.PatchProcess(i, body);
    }
    if (path == "/scenario")
        return method == "GET" ? processes_.GetScenario() : processes_.LoadScenario(body);
    if (path == "/scenario/start") return processes_.StartScenario();
    if (path == "/scenario/pause") return processes_.PauseScenario();
    if (path == "/scenario/stop") return processes_.StopScenario();
    // Reached for a table route not named above, such as /events, which the server answers itself.
    return ApiReply::Error(404, "not-found", QString::fromLatin1(route.path));
}

ApiReply ApiResources::Tanks() {
    const SystemState& state = station_.State();
    QJsonArray tanks;
    for (int i = 0; i < TankCount; ++i)
        tanks.append(TankToJson(i + 1, state.Tanks[i], state.Measured[i]));
    return ApiReply::Json({{QStringLiteral("tanks"), tanks}});
}

ApiReply ApiResources::Tank(const QString& arg) {
    const int i = TankIndex(arg);
    if (i < 0) return NoTank(arg);
    const SystemState& state = station_.State();
    return ApiReply::Json(TankToJson(i + 1, state.Tanks[i], state.Measured[i]));
}

ApiReply ApiResources::PatchTank(const QString& arg, const QJsonObject& body) {
    const int i = TankIndex(arg);
    if (i < 0) return NoTank(arg);
    SystemState& state = station_.State();
    bool sensorsChanged = false;
    // The tank is changed in place in the station's state. sensorsChanged tells whether the
    // station's tables must be reloaded afterwards.
    const ApiRefusal refusal = api::PatchTank(state.Tanks[i], body, sensorsChanged);
    if (refusal.Refused()) return refusal.Reply();
    // As the main window does after each value it takes.
    NormaliseTanks(state.Tanks);
    if (sensorsChanged) station_.ReloadTables();
    // Notifying only after normalising and reloading means listeners, including the event stream's
    // "tanks" event, see the final values.
    station_.NotifyTanksChanged();
    return ApiReply::Json(TankToJson(i + 1, state.Tanks[i], state.Measured[i]));
}

ApiReply ApiResources::Measurement() {
    // An enabled measurement timer marks a measurement in progress, so a second start is refused
    // with 409 rather than queued.
    if (station_.MeasurementTimer().Enabled())
        return ApiReply::Error(409, "busy", QStringLiteral("A measurement is running"));
    station_.HostDispatcher().StartMeasurement();
    // 202 means started, not finished. The results come later, for example as the event stream's
    // "measurement" event, and durationMs tells how long to wait.
    return ApiReply::Json(
        {{QStringLiteral("measurement"), QStringLiteral("busy")},
         {QStringLiteral("durationMs"), station_.State().MeasurementSettings.ConvertTime}},
        202);
}

QJsonObject ApiResources::LinkJson() const {
    // On a TCP line the port is the TCP port listened on, beside its address.
    const std::optional<TcpLine> tcp = station_.TcpLineInUse();
    // The same "port" key holds either the listened TCP port or the serial port number, and "line"
    // tells which.
    QJsonObject link{
        {QStringLiteral("line"), tcp ? QStringLiteral("tcp") : QStringLiteral("serial")},
        {QStringLiteral("port"), tcp ? int{tcp->port} : int(station_.PortNumber())},
        {QStringLiteral("open"), station_.IsOpen()},
        {QStringLiteral("status"), texts_.linkStatus(station_.ShownLinkStatus())}};
    if (tcp) link.insert(QStringLiteral("address"), QString::fromStdString(tcp->address));
    return link;
}

ApiReply ApiResources::Status() {
    TrafficTap& tap = station_.Tap();
    return ApiReply::Json(
        {{QStringLiteral("measurement"),
          station_.MeasurementTimer().Enabled() ? QStringLiteral("busy") : QStringLiteral("idle")},
         {QStringLiteral("autoCycle"), station_.AutoCycleOn()},
         {QStringLiteral("hostActive"), station_.HostActive()},
         {QStringLiteral("link"), LinkJson()},
         {QStringLiteral("faultsOn"), tap.FaultsActing()},
         {QStringLiteral("counters"), CountersToJson(tap.Counters())}});
}

ApiReply ApiResources::Link(const QJsonObject& body) {
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != QLatin1String("open") && it.key() != QLatin1String("port"))
            return ApiRefusal::UnknownField(it.key()).Reply();
    }
    const QJsonValue open = body.value(QStringLiteral("open"));
    const QJsonValue port = body.value(QStringLiteral("port"));
    if (!open.isBool()) return ApiRefusal::Invalid("open", "true or false required").Reply();
    // An absent port reads as -1 but skips the range check through isUndefined. A present port
    // must be a whole JSON number, so 3.5 or "3" is refused.
    const double number = port.toDouble(-1);
    if (!port.isUndefined() && (!port.isDouble() || number != static_cast<int>(number) ||
                                number < 1 || number > MaxComPort))
        return ApiRefusal::Invalid("port", QStringLiteral("1 to %1").arg(MaxComPort)).Reply();
    // Closing takes no port, so {"open": false, "port": 2} is refused rather than the port being
    // ignored.
    if (!open.toBool()) {
        if (!port.isUndefined())
            return ApiRefusal::Invalid("port", "only with \"open\": true").Reply();
        station_.ClosePort();
        return ApiReply::Json(LinkJson());
    }
    // Without a port OpenPort is called, otherwise ChoosePort with the number. A false result from
    // either gives the 409 below.
    const bool opened = port.isUndefined() ? station_.OpenPort()
                                           : station_.ChoosePort(static_cast<unsigned>(number));
    // The port named in the message is read back through LinkJson, so it is the one the station
    // now reports.
    if (!opened)
        return ApiReply::Error(409, "port-open-failed",
                               (station_.TcpLineInUse() ? QStringLiteral("TCP %1 did not open: %2")
                                                        : QStringLiteral("COM%1 did not open: %2"))
                                   .arg(LinkJson().value(QStringLiteral("port")).toInt())
                                   .arg(texts_.linkStatus(station_.ShownLinkStatus())));
    return ApiReply::Json(LinkJson());
}

ApiReply ApiResources::Traffic(const QUrlQuery& query) {
    const TrafficLog& log = station_.Tap().Log();
    std::uint64_t since = log.FirstSeq();
    if (query.hasQueryItem(QStringLiteral("since"))) {
        bool ok = false;
        since = query.queryItemValue(QStringLiteral("since")).toULongLong(&ok);
        if (!ok) return ApiRefusal::Invalid("since", "a row id expected").Reply();
    }
    // lost tells the client that rows between its cursor and the oldest row held have been
    // discarded.
    const bool lost = since < log.FirstSeq();
    const std::uint64_t first = std::max(since, log.FirstSeq());
    // Each reply holds at most MaxTrafficRows rows and never goes past the newest. With the log
    // holding 500 to 1999 and since=100, this gives lost=true, rows 500 to 1499 and next=1500.
    const std::uint64_t end = std::min(log.NextSeq(), first + MaxTrafficRows);
    QJsonArray rows;
    for (std::uint64_t seq = first; seq < end; ++seq) {
        // Find can return nothing for a sequence inside the range. Such a number is skipped
        // without a placeholder.
        if (const TrafficRow* row = log.Find(seq)) rows.append(TrafficRowToJson(seq, *row));
    }
    // next never goes backwards. With since=5000 and a log ending at 2000, no rows come back and
    // next stays 5000.
    return ApiReply::Json({{QStringLiteral("rows"), rows},
                           {QStringLiteral("next"), static_cast<qint64>(std::max(end, since))},
                           {QStringLiteral("lost"), lost}});
}

ApiReply ApiResources::Faults() {
    QJsonObject object = FaultsToJson(station_.Tap().Faults().Settings());
    object.insert(QStringLiteral("on"), station_.Tap().FaultsActing());
    return ApiReply::Json(object);
}

ApiReply ApiResources::PutFaults(const QJsonObject& body) {
    // Starts from default-constructed settings, so whatever FaultsFromJson does not fill keeps its
    // default rather than the current value.
    FaultSettings settings;
    const ApiRefusal refusal = FaultsFromJson(body, settings);
    if (refusal.Refused()) return refusal.Reply();
    station_.Tap().SetFaults(settings, viewer_);
    return Faults();
}

ApiReply ApiResources::ClearFaults() {
    // Clearing sets default-constructed settings under the same viewer key, and the reply shows
    // the result through Faults.
    station_.Tap().SetFaults(FaultSettings{}, viewer_);
    return Faults();
}

ApiReply ApiResources::Save() {
    const FileStatus saved = station_.Save();
    if (!saved.Ok())
        return ApiReply::Error(500, "save-failed",
                               texts_.saveFailure(station_.State().IniPath, saved));
    return ApiReply::Json({{QStringLiteral("saved"), true}});
}

ApiReply ApiResources::OpenApi() {
    // Read from the Qt resource system. The reply keeps the default application/json type and
    // status 200.
    QFile file(QStringLiteral(":/api/openapi.json"));
    if (!file.open(QIODevice::ReadOnly))
        return ApiReply::Error(500, "no-description", file.errorString());
    ApiReply reply;
    reply.body = file.readAll();
    return reply;
}

}  // namespace api
