/*
 * Serves the control API's process and scenario routes through a Station reference. The process
 * routes parse the body into a ProcessChange before touching the runner, so a refused body changes
 * nothing. Each then answers with GetProcess's view of the tank after the change. The scenario
 * routes check the player's state, call the player, and answer with ScenarioJson, the object the
 * "scenario" event also carries. Parse errors become replies through Refusal, and a player with
 * nothing loaded gets 409 "no-scenario".
 */
#include "api/ProcessResources.h"

#include <QJsonValue>

#include "station/ProcessJson.h"
#include "station/Scenario.h"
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

using PlayerState = ScenarioPlayer::State;

// Maps each player state to its lower-case name in replies. A value outside the enum gives an
// empty string.
QString StateName(PlayerState state) {
    switch (state) {
        case PlayerState::Empty:
            return QStringLiteral("empty");
        case PlayerState::Ready:
            return QStringLiteral("ready");
        case PlayerState::Running:
            return QStringLiteral("running");
        case PlayerState::Paused:
            return QStringLiteral("paused");
        case PlayerState::Finished:
            return QStringLiteral("finished");
    }
    return {};
}

// An unknown field is answered 422 "unknown-field" with "field: message". Any other parse error
// goes through ApiRefusal::Invalid, which sets its own reply.
ApiReply Refusal(const JsonFieldError& error) {
    const QString field = QString::fromStdString(error.field);
    const QString message = QString::fromStdString(error.message);
    if (error.unknown)
        return ApiReply::Error(422, "unknown-field", field + QStringLiteral(": ") + message);
    return ApiRefusal::Invalid(field, message).Reply();
}

ApiReply NoScenario() {
    return ApiReply::Error(409, "no-scenario", QStringLiteral("No scenario is loaded"));
}

}  // namespace

ProcessResources::ProcessResources(Station& station) : station_(station) {}

ApiReply ProcessResources::GetProcess(int tank) {
    return ApiReply::Json(ProcessToJson(station_.Processes().Get(tank)));
}

// The change is applied to a default TankProcess, not to the current one, so every part the body
// does not name is reset.
ApiReply ProcessResources::PutProcess(int tank, const QJsonObject& body) {
    ProcessChange change;
    if (auto error = ParseProcessChange(body, "", change)) return Refusal(*error);
    station_.Processes().Set(tank, change.AppliedTo(TankProcess{}));
    return GetProcess(tank);
}

// "stop" is taken out of a copy of the body, so only the process parts reach ParseProcessChange.
ApiReply ProcessResources::PatchProcess(int tank, const QJsonObject& body) {
    QJsonObject parts = body;
    const QJsonValue stop = parts.take(QStringLiteral("stop"));
    // Undefined means the key was absent, which is allowed. Any present non-bool, null included,
    // is refused with its JSON type name.
    if (!stop.isUndefined() && !stop.isBool())
        return ApiRefusal::Invalid(QStringLiteral("stop"),
                                   QStringLiteral("true or false expected, not ") +
                                       QString::fromStdString(JsonTypeName(stop)))
            .Reply();
    ProcessChange change;
    if (auto error = ParseProcessChange(parts, "", change)) return Refusal(*error);
    ProcessRunner& runner = station_.Processes();
    TankProcess process = runner.Get(tank);
    // toBool() on an absent "stop" is false, so only an explicit true stops the process. Stopping
    // comes before the change, so {"stop": true, ...} first stops and then applies the rest.
    if (stop.toBool()) process = process.Stopped();
    runner.Set(tank, change.AppliedTo(process));
    return GetProcess(tank);
}

// "name" is null while the player is Empty. "path" is null whenever the player holds no path, as
// after an inline load. The other fields read Loaded() in every state.
QJsonObject ProcessResources::ScenarioJson(const Station& station) {
    const ScenarioPlayer& player = station.Player();
    const Scenario& scenario = player.Loaded();
    const bool loaded = player.CurrentState() != PlayerState::Empty;
    return {
        {QStringLiteral("state"), StateName(player.CurrentState())},
        {QStringLiteral("name"),
         loaded ? QJsonValue(QString::fromStdString(scenario.name)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("path"),
         player.Path().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(player.Path())},
        {QStringLiteral("loop"), scenario.loop},
        {QStringLiteral("steps"), static_cast<int>(scenario.steps.size())},
        {QStringLiteral("stepsDone"), player.StepsDone()},
        {QStringLiteral("pass"), player.Pass()},
        {QStringLiteral("elapsedMs"), static_cast<qint64>(player.ElapsedMs())},
        {QStringLiteral("durationMs"), static_cast<qint64>(scenario.durationMs)},
    };
}

ApiReply ProcessResources::GetScenario() {
    return ApiReply::Json(ScenarioJson(station_));
}

// JsonFields records the first error it meets, and one check after all the reads reports it.
// Exactly one of "path" and "scenario" must be given. Has("path") == inline_ is true when both are
// given or neither is. So {"path": "a.json", "scenario": {}} and {} are both refused.
ApiReply ProcessResources::LoadScenario(const QJsonObject& body) {
    JsonFields fields(body, "");
    fields.OnlyKnown({"path", "scenario", "start"});
    std::string path;
    fields.Text("path", path);
    QJsonObject document;
    const bool inline_ = fields.Object("scenario", document);
    bool start = false;
    fields.Bool("start", start);
    if (fields.Error()) return Refusal(*fields.Error());
    if (fields.Has("path") == inline_)
        return ApiRefusal::Invalid(QStringLiteral("path"),
                                   QStringLiteral("give \"path\" or \"scenario\", one of them"))
            .Reply();

    const QString file = QString::fromStdString(path);
    // For an inline scenario, file is empty and not used.
    ScenarioLoad load = inline_ ? ParseScenarioObject(document) : LoadScenarioFile(file);
    if (!load.scenario) {
        // A file's errors are prefixed with its path. An inline scenario's are not.
        const QString why = QString::fromStdString(DescribeScenarioError(load.error));
        return ApiReply::Error(422, "invalid-scenario",
                               inline_ ? why : file + QStringLiteral(": ") + why);
    }
    ScenarioPlayer& player = station_.Player();
    // An inline scenario is stored with an empty path, which ScenarioJson then shows as null.
    player.Load(std::move(*load.scenario), inline_ ? QString() : file);
    // Start runs only after a successful Load, so a refused scenario never starts.
    if (start) player.Start();
    return GetScenario();
}

// Any state but Empty is passed to Start, Running and Finished included. What Start does in those
// states is up to the player.
ApiReply ProcessResources::StartScenario() {
    ScenarioPlayer& player = station_.Player();
    if (player.CurrentState() == PlayerState::Empty) return NoScenario();
    player.Start();
    return GetScenario();
}

ApiReply ProcessResources::PauseScenario() {
    ScenarioPlayer& player = station_.Player();
    if (player.CurrentState() == PlayerState::Empty) return NoScenario();
    // Pause is called only from Running or Paused. Any other loaded state gets 409 "not-running",
    // for example "The scenario is not running: it is ready".
    if (player.CurrentState() != PlayerState::Running &&
        player.CurrentState() != PlayerState::Paused)
        return ApiReply::Error(409, "not-running",
                               QStringLiteral("The scenario is not running: it is ") +
                                   StateName(player.CurrentState()));
    player.Pause();
    return GetScenario();
}

ApiReply ProcessResources::StopScenario() {
    ScenarioPlayer& player = station_.Player();
    if (player.CurrentState() == PlayerState::Empty) return NoScenario();
    player.Stop();
    return GetScenario();
}

}  // namespace api
