/*
 * Counts the fitted sensors of a tank from its IDs and clamps each tank's readings into the
 * gauges' limits. The clamping order keeps water at or below the product and the layer between the
 * two.
 */
#include "model/TankRules.h"

#include <algorithm>

#include "model/Limits.h"

namespace model {

bool IsValidSensorId(const SensorId& id) {
    return id[0] != 0x00 && id[0] != 0xFF;
}

void RecountSensors(STankParams& tank) {
    tank.NumDT =
        static_cast<std::int32_t>(std::count_if(tank.IDT.begin(), tank.IDT.end(), IsValidSensorId));
    tank.NumDP =
        static_cast<std::int32_t>(std::count_if(tank.IDP.begin(), tank.IDP.end(), IsValidSensorId));
}

namespace {

void NormaliseTank(STankParams& t) {
    if (t.Hoil > t.Hsens) t.Hoil = t.Hsens;
    // Sensors at or above WaterLimitSensorHeight cap water at WaterLimit; lower ones cap it at the
    // sensor height.
    const std::uint32_t waterLimit = t.Hsens >= WaterLimitSensorHeight ? WaterLimit : t.Hsens;
    if (t.Hh2o > waterLimit) t.Hh2o = waterLimit;
    // Raising Hoil after Hh2o is capped guarantees Hoil >= Hh2o, so the two layer clamps below
    // cannot contradict each other.
    if (t.Hoil < t.Hh2o) t.Hoil = t.Hh2o;
    t.T = std::clamp(t.T, MinTemperature, MaxTemperature);
    t.P = std::clamp(t.P, MinDensity, MaxDensity);
    if (t.Hlay1 < t.Hh2o) t.Hlay1 = t.Hh2o;
    if (t.Hlay1 > t.Hoil) t.Hlay1 = t.Hoil;
    // The gauges always report a 10-character version; blanks fill a short one.
    t.Version.resize(VersionLength, ' ');
}

}  // namespace

void NormaliseTanks(TankArray& tanks) {
    for (auto& tank : tanks)
        NormaliseTank(tank);
}

}  // namespace model
