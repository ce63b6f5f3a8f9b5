#include "model/ProcessEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "model/Limits.h"
#include "model/TankRules.h"

namespace model {

namespace {

constexpr double MsPerMinute = 60'000.0;
constexpr double MsPerHour = 3'600'000.0;
constexpr double LitresPerCubicMetre = 1000.0;
// The limits NormaliseTanks keeps, in the tenths the tanks hold, as the engine reckons with them.
constexpr double WaterLimitHeight = WaterLimitSensorHeight;
constexpr double WaterTop = WaterLimit;
constexpr double LowestTemperature = MinTemperature;
constexpr double HighestTemperature = MaxTemperature;
constexpr double LowestDensity = MinDensity;
constexpr double HighestDensity = MaxDensity;
// Closer to a target than this (in tenths) is on it: a sum of steps that should land there may
// fall short by a rounding error, which must not cost another step.
constexpr double Reach = 1e-6;

bool IsTank(int tank) {
    return tank >= 0 && tank < TankCount;
}

// A rate that is no number moves nothing.
double Finite(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// A target in operator units as tenths; one that is no number is no target.
std::optional<double> Tenths(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return *value * 10.0;
}

// Moves value by delta within lo..hi, toward whichever comes first in its direction: the limit or
// the target. Returns true when it got there, landing exactly on it, or was already there or past
// it (a target behind it): then it stays where it is, within the limits.
bool Advance(double& value, double delta, double lo, double hi, std::optional<double> target) {
    if (delta == 0.0 || !std::isfinite(delta)) return false;
    const bool up = delta > 0.0;
    double bound = up ? hi : lo;
    if (target) bound = up ? std::min(bound, *target) : std::max(bound, *target);
    if (up ? value >= bound : value <= bound) {
        value = std::clamp(value, lo, hi);
        return true;
    }
    value += delta;
    if (up ? value >= bound - Reach : value <= bound + Reach) {
        value = bound;
        return true;
    }
    return false;
}

// splitmix64: small, fast and the same on every platform and compiler, which the standard
// library's distributions are not.
std::uint64_t NextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform within -1..1.
double Symmetric(std::uint64_t& state) {
    return static_cast<double>(NextRandom(state) >> 11) * 0x1.0p-52 - 1.0;
}

// A noise amplitude in operator units as tenths; its sign does not matter. Far beyond any limit
// it makes no difference, and bounded it stays a number.
double Amplitude(double value) {
    return std::min(std::abs(Finite(value)), 1e12) * 10.0;
}

// The tenths a tank holds, nearest first; the limits that NormaliseTanks applies come after.
std::uint32_t ToUnsigned(double tenths) {
    if (std::isnan(tenths)) tenths = 0.0;
    return static_cast<std::uint32_t>(std::llround(
        std::clamp(tenths, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()))));
}

std::int32_t ToSigned(double tenths) {
    if (std::isnan(tenths)) tenths = 0.0;
    return static_cast<std::int32_t>(
        std::llround(std::clamp(tenths, double{std::numeric_limits<std::int32_t>::min()},
                                double{std::numeric_limits<std::int32_t>::max()})));
}

double WaterLimitOf(const STankParams& tank) {
    return tank.Hsens >= WaterLimitHeight ? WaterTop : static_cast<double>(tank.Hsens);
}

// What a step may change, to tell whether it did: the readings and the parts' `on`.
struct Snapshot {
    std::uint32_t hoil = 0, hh2o = 0, hlay1 = 0, p = 0;
    std::int32_t t = 0;
    std::array<bool, 4> on{};

    Snapshot() = default;
    Snapshot(const STankParams& tank, const TankProcess& process)
        : hoil(tank.Hoil),
          hh2o(tank.Hh2o),
          hlay1(tank.Hlay1),
          p(tank.P),
          t(tank.T),
          on{process.product.on, process.water.on, process.temperature.on, process.density.on} {}
    bool operator==(const Snapshot&) const = default;
};

}  // namespace

ProcessEngine::ProcessEngine(SystemState& state, std::string decimalSeparator)
    : state_(state), decimal_(std::move(decimalSeparator)) {}

bool ProcessEngine::Step(double dtMs) {
    if (!(dtMs > 0.0) || !std::isfinite(dtMs)) return false;
    std::array<std::optional<Snapshot>, TankCount> before;
    bool any = false;
    for (int i = 0; i < TankCount; ++i) {
        if (!state_.Processes[i].AnyOn()) continue;
        before[i].emplace(state_.Tanks[i], state_.Processes[i]);
        StepTank(i, dtMs);
        any = true;
    }
    if (!any) return false;
    NormaliseTanks(state_.Tanks);

    bool changed = false;
    for (int i = 0; i < TankCount; ++i) {
        if (!before[i]) continue;
        const STankParams& t = state_.Tanks[i];
        Held& h = held_[i];
        // A limit moved what was written (the water carrying the product up): the held value
        // follows, as it would an edit.
        if (t.Hoil != h.writtenLevel) h.level = t.Hoil;
        if (t.Hh2o != h.writtenWater) h.water = t.Hh2o;
        if (t.T != h.writtenTemperature) h.temperature = t.T;
        if (t.P != h.writtenDensity) h.density = t.P;
        h.writtenLevel = t.Hoil;
        h.writtenWater = t.Hh2o;
        h.writtenTemperature = t.T;
        h.writtenDensity = t.P;
        if (!(Snapshot(t, state_.Processes[i]) == *before[i])) changed = true;
    }
    return changed;
}

void ProcessEngine::StepTank(int tank, double dtMs) {
    TankProcess& process = state_.Processes[tank];
    STankParams& t = state_.Tanks[tank];
    Held& h = held_[tank];
    if (!h.primed) {
        // The first step starts from Tanks and from the seed.
        h = Held{};
        h.primed = true;
        h.noise = process.noise.seed;
        h.level = t.Hoil;
        h.water = t.Hh2o;
        h.temperature = t.T;
        h.density = t.P;
    } else {
        // What someone else wrote since the last step is the new starting point.
        if (t.Hoil != h.writtenLevel) h.level = t.Hoil;
        if (t.Hh2o != h.writtenWater) h.water = t.Hh2o;
        if (t.T != h.writtenTemperature) h.temperature = t.T;
        if (t.P != h.writtenDensity) h.density = t.P;
    }

    // Drawn in every step, used or not, so that a seed gives one sequence whatever runs.
    const double levelNoise = Symmetric(h.noise) * Amplitude(process.noise.levelMm);
    const double temperatureNoise = Symmetric(h.noise) * Amplitude(process.noise.temperatureC);

    // The water first: the product's lower limit is the water level of this step.
    if (process.water.on) {
        const WaterDrift& w = process.water;
        if (Advance(h.water, Finite(w.rateMmH) * 10.0 * dtMs / MsPerHour, 0.0, WaterLimitOf(t),
                    Tenths(w.targetMm)))
            process.water.on = false;
        t.Hh2o = ToUnsigned(h.water);
    }
    if (process.product.on) {
        const bool stopped = StepProduct(tank, h, dtMs);
        const double lo = t.Hh2o;
        const double hi = std::max(lo, static_cast<double>(t.Hsens));
        // A level that reached its target or limit lands on it exactly.
        t.Hoil = ToUnsigned(stopped ? h.level : std::clamp(h.level + levelNoise, lo, hi));
        if (stopped) process.product.on = false;
    }
    if (process.temperature.on) {
        const TemperatureDrift& d = process.temperature;
        if (std::isfinite(d.targetC)) {
            // First order: the share of the way that dtMs covers; no time constant is a jump.
            const double tauMs = d.timeConstantS * 1000.0;
            const double share = tauMs > 0.0 ? -std::expm1(-dtMs / tauMs) : 1.0;
            h.temperature = std::clamp(h.temperature + (d.targetC * 10.0 - h.temperature) * share,
                                       LowestTemperature, HighestTemperature);
        }
        t.T = ToSigned(
            std::clamp(h.temperature + temperatureNoise, LowestTemperature, HighestTemperature));
    }
    if (process.density.on) {
        const DensityDrift& d = process.density;
        if (Advance(h.density, Finite(d.rateKgM3H) * 10.0 * dtMs / MsPerHour, LowestDensity,
                    HighestDensity, Tenths(d.targetKgM3)))
            process.density.on = false;
        t.P = ToUnsigned(h.density);
    }
    h.writtenLevel = t.Hoil;
    h.writtenWater = t.Hh2o;
    h.writtenTemperature = t.T;
    h.writtenDensity = t.P;
}

bool ProcessEngine::StepProduct(int tank, Held& h, double dtMs) {
    const ProductFlow& p = state_.Processes[tank].product;
    const STankParams& t = state_.Tanks[tank];
    const double lo = t.Hh2o;
    const double hi = std::max(lo, static_cast<double>(t.Hsens));
    // The water may have risen past the product, which NormaliseTanks carries up with it.
    h.level = std::clamp(h.level, lo, hi);
    const double delta = state_.Measured[tank].CalTable.empty()
                             ? Finite(p.levelRateMmMin) * 10.0 * dtMs / MsPerMinute
                             : TableLevelChange(tank, h.level, Finite(p.flowM3h), dtMs);
    return Advance(h.level, delta, lo, hi, Tenths(p.targetMm));
}

double ProcessEngine::TableLevelChange(int tank, double levelTenths, double flowM3h, double dtMs) {
    if (flowM3h == 0.0) return 0.0;
    const CalTableIndex& table = TableOf(tank);
    const std::int64_t top = table.TopHeight(state_.Measured[tank].Hsens);
    const double from = levelTenths / 10.0;
    const double volume = table.Volume(from, top);
    const double litres = flowM3h * LitresPerCubicMetre * dtMs / MsPerHour;
    // The change of the table's level rather than the level itself: the held level moves on
    // smoothly even where the table does not give it back exactly (above its top height).
    const double change = table.Level(volume + litres, top) - table.Level(volume, top);
    if (!std::isfinite(change) || change * flowM3h <= 0.0) return 0.0;
    // A move over which the table's volume does not change (rows that hold nothing) is none.
    const double moved = table.Volume(from + change, top) - volume;
    if (moved * flowM3h <= 0.0) return 0.0;
    return change * 10.0;
}

const CalTableIndex& ProcessEngine::TableOf(int tank) {
    Table& table = tables_[tank];
    const std::vector<std::string>& lines = state_.Measured[tank].CalTable;
    // Comparing the lines costs far less than reading them, and unlike their address it cannot
    // mistake a new table for the old one.
    if (table.lines != lines) {
        table.lines = lines;
        table.index = CalTableIndex(lines, decimal_);
    }
    return table.index;
}

void ProcessEngine::Restart(int tank) {
    if (IsTank(tank)) held_[tank] = Held{};
}

bool ProcessEngine::AnyRunning() const {
    for (const TankProcess& process : state_.Processes)
        if (process.AnyOn()) return true;
    return false;
}

}  // namespace model
