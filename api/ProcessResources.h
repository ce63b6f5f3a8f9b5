#pragma once

#include <QJsonObject>
#include <QString>

#include "api/ApiReply.h"

namespace station {
class Station;
}

namespace api {

// The control API's routes for the tanks' processes and the scenario, on the station's thread and
// through the same operations as the windows: the process runner and the scenario player.
//   GET, PUT, PATCH /tanks/{n}/process     (tank is 0..15 here)
//   GET, PUT /scenario; POST /scenario/start, /scenario/pause, /scenario/stop
// A body that is refused changes nothing.
class ProcessResources {
public:
    explicit ProcessResources(station::Station& station);

    ApiReply GetProcess(int tank);
    // PUT: the whole process; the parts the body does not name are off, with their defaults.
    ApiReply PutProcess(int tank, const QJsonObject& body);
    // PATCH: as a scenario step's "process", with "stop": true first if given.
    ApiReply PatchProcess(int tank, const QJsonObject& body);

    ApiReply GetScenario();
    // {"path": FILE} or {"scenario": {...}}, and "start": true to start it at once.
    ApiReply LoadScenario(const QJsonObject& body);
    ApiReply StartScenario();
    ApiReply PauseScenario();
    ApiReply StopScenario();

    // The player's state as GET /scenario shows it; also the data of the "scenario" event.
    static QJsonObject ScenarioJson(const station::Station& station);

private:
    station::Station& station_;
};

}  // namespace api
