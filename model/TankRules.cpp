#include "model/TankRules.h"

#include <algorithm>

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

constexpr std::uint32_t WaterLimitSensorHeight = 2500;
constexpr std::uint32_t WaterLimit = 1000;
constexpr std::int32_t MinT = -400;
constexpr std::int32_t MaxT = 500;
constexpr std::uint32_t MinP = 7000;
constexpr std::uint32_t MaxP = 9000;
constexpr std::size_t VersionLength = 10;

void NormaliseTank(STankParams& t) {
    if (t.Hoil > t.Hsens) t.Hoil = t.Hsens;
    const std::uint32_t waterLimit = t.Hsens >= WaterLimitSensorHeight ? WaterLimit : t.Hsens;
    if (t.Hh2o > waterLimit) t.Hh2o = waterLimit;
    if (t.Hoil < t.Hh2o) t.Hoil = t.Hh2o;
    t.T = std::clamp(t.T, MinT, MaxT);
    t.P = std::clamp(t.P, MinP, MaxP);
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
