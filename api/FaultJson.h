#pragma once

#include <QJsonObject>

#include "api/ApiReply.h"
#include "faults/FaultSettings.h"

namespace api {

// The monitor's fault panel as JSON:
// {"delayMs": 0, "randomDelay": false, "noReply": {"next": false, "every": 0},
//  "badFcs": {"next": false, "every": 0}, "forcedBusy": false, "silenced": "00-03 0A"}
QJsonObject FaultsToJson(const faults::FaultSettings& settings);

// A whole new set of faults: a field left out is off. The panel's ranges hold: a delay of at
// most 60000 ms, "every" at most 1000, the silenced units as the panel's unit list.
ApiRefusal FaultsFromJson(const QJsonObject& body, faults::FaultSettings& settings);

}  // namespace api
