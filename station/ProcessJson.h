#pragma once

#include <QJsonObject>

#include <optional>
#include <string>

#include "model/TankProcess.h"
#include "station/JsonFields.h"

namespace station {

// The parts of a tank's process that a scenario step or a control API request names. A part that
// is named is set as written: a field it leaves out takes its default, and `on` is true unless it
// says false, so that a scenario never depends on what a tank happened to hold before. A part
// that is not named keeps its settings and its state.
struct ProcessChange {
    std::optional<model::ProductFlow> product;
    std::optional<model::WaterDrift> water;
    std::optional<model::TemperatureDrift> temperature;
    std::optional<model::DensityDrift> density;
    std::optional<model::ProcessNoise> noise;

    bool Empty() const;
    model::TankProcess AppliedTo(model::TankProcess process) const;

    bool operator==(const ProcessChange&) const = default;
};

// The limits of the fields, in the operator's units; docs/scenario.schema.json and
// api/openapi.json say the same.
namespace ProcessLimits {
inline constexpr double Rate = 100000.0;        // |m3/h|, |mm/min|, |mm/h|, |kg/m3 per h|
inline constexpr double LevelMm = 429496729.5;  // what a level member holds
inline constexpr double MinTargetC = -40.0;     // the limits of a tank's temperature
inline constexpr double MaxTargetC = 50.0;
inline constexpr double MinTimeConstantS = 0.1;
inline constexpr double MaxTimeConstantS = 10000000.0;
inline constexpr double MinDensity = 700.0;  // the limits of a tank's density
inline constexpr double MaxDensity = 900.0;
inline constexpr double NoiseLevelMm = 10000.0;
inline constexpr double NoiseTemperatureC = 100.0;
}  // namespace ProcessLimits

// Reads the parts that object names into change (the parts it does not name are left empty).
// prefix goes before the field names in an error: "process." in a scenario step.
std::optional<JsonFieldError> ParseProcessChange(const QJsonObject& object,
                                                 const std::string& prefix, ProcessChange& change);

// Every part with every field, `on` included; a target that is not set is null. Read back with
// ParseProcessChange it gives the same process.
QJsonObject ProcessToJson(const model::TankProcess& process);

}  // namespace station
