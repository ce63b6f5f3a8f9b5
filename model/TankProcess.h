#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "model/TankParams.h"

namespace model {

// Values that change on their own, so that host software can be tested on trends and alarms
// without an operator typing a number every few seconds. Each part runs while its `on` is set;
// everything is off by default, and while nothing runs the operator's values stand still.
// Units are the operator's: mm, degC, kg/m3, as in the main window.

// The product fills (flow > 0) or drains (flow < 0). With a calibration table loaded for the
// tank, flowM3h becomes a level rate through the table; without one, levelRateMmMin is used.
// It stops (on = false) at targetMm, or at the limits that NormaliseTanks keeps.
struct ProductFlow {
    bool on = false;
    double flowM3h = 0.0;
    double levelRateMmMin = 0.0;
    std::optional<double> targetMm;

    bool operator==(const ProductFlow&) const = default;
};

// Bottom water rises (rate > 0) or falls; it stops at targetMm or at its limits.
struct WaterDrift {
    bool on = false;
    double rateMmH = 0.0;
    std::optional<double> targetMm;

    bool operator==(const WaterDrift&) const = default;
};

// The temperature moves toward targetC, first order: after one time constant it has gone 63 % of
// the way. It keeps running until it is stopped.
struct TemperatureDrift {
    bool on = false;
    double targetC = 15.0;
    double timeConstantS = 600.0;

    bool operator==(const TemperatureDrift&) const = default;
};

// The density drifts at a steady rate; it stops at targetKgM3 or at its limits.
struct DensityDrift {
    bool on = false;
    double rateKgM3H = 0.0;
    std::optional<double> targetKgM3;

    bool operator==(const DensityDrift&) const = default;
};

// Noise on the written level while the product runs and on the written temperature while its
// part runs, uniform within +-amplitude, around the process's own value (it never accumulates).
// The same seed gives the same run, step for step. An amplitude of 0 is no noise.
struct ProcessNoise {
    double levelMm = 0.0;
    double temperatureC = 0.0;
    std::uint32_t seed = 1;

    bool operator==(const ProcessNoise&) const = default;
};

struct TankProcess {
    ProductFlow product;
    WaterDrift water;
    TemperatureDrift temperature;
    DensityDrift density;
    ProcessNoise noise;

    // Any part runs.
    bool AnyOn() const;
    // The same settings with every part stopped: what a restart brings back.
    TankProcess Stopped() const;

    bool operator==(const TankProcess&) const = default;
};

using TankProcessArray = std::array<TankProcess, TankCount>;

}  // namespace model
