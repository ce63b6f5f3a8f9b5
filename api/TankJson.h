#pragma once

#include <QJsonObject>

#include "api/ApiReply.h"
#include "model/TankParams.h"

namespace api {

// A tank as the control API shows it: the five readings in the windows' units, the sensor
// parameters, and "measured", the snapshot that the host reads. number is 1 to 16.
QJsonObject TankToJson(int number, const model::STankParams& tank,
                       const model::STankParams& measured);

// Applies a PATCH body to a copy of the tank, with the windows' own conversions and limits:
// the readings as typed in the main window, the sensor parameters as in the sensor window
// (then limited and the sensors counted again). An unknown field or a value the windows would
// not take refuses the whole body, and the tank is left as it was. sensorsChanged tells that
// the calibration tables may need loading again.
ApiRefusal PatchTank(model::STankParams& tank, const QJsonObject& body, bool& sensorsChanged);

}  // namespace api
