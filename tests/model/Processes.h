#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "model/Settings.h"

// What the process tests share. They step the engine at the runner's 500 ms: each step stands
// for a tick of the station's timer, so time there is exact.
namespace processes {

inline constexpr int StepMs = 500;
inline constexpr int TankIndex = 6;

// A tank of a real shape: 10 litres per mm up to 1 m, 20 above, up to 3 m. 60 m3/h fills it at
// 100 mm/min below 1 m and at 50 mm/min above.
inline std::string TwoWidthTable(int top = 3000) {
    std::string text = "H=" + std::to_string(top) + "\n";
    double v = 0.0;
    for (int n = 0; n < 300; ++n) {
        const double dv = n < 100 ? 0.01 : 0.02;
        char row[64];
        std::snprintf(row, sizeof row, "%d=%.3f %.2f\n", n, v, dv);
        text += row;
        v += 10 * dv;
    }
    return text;
}

inline model::TankProcess Product(double flowM3h, double rateMmMin,
                                  std::optional<double> target = {}) {
    model::TankProcess p;
    p.product = {true, flowM3h, rateMmMin, target};
    return p;
}
inline model::TankProcess Water(double rateMmH, std::optional<double> target = {}) {
    model::TankProcess p;
    p.water = {true, rateMmH, target};
    return p;
}
inline model::TankProcess Temperature(double targetC, double timeConstantS) {
    model::TankProcess p;
    p.temperature = {true, targetC, timeConstantS};
    return p;
}
inline model::TankProcess Density(double rateKgM3H, std::optional<double> target = {}) {
    model::TankProcess p;
    p.density = {true, rateKgM3H, target};
    return p;
}

// The readings a process moves, in the tenths the tank holds.
struct Readings {
    std::uint32_t hoil = 10000;
    std::uint32_t hh2o = 0;
    std::int32_t t = 150;
    std::uint32_t p = 8000;
    bool operator==(const Readings&) const = default;
};

inline void PrintTo(const Readings& r, std::ostream* os) {
    *os << "Hoil " << r.hoil << ", Hh2o " << r.hh2o << ", T " << r.t << ", P " << r.p;
}

inline Readings Of(const model::STankParams& t) {
    return {t.Hoil, t.Hh2o, t.T, t.P};
}

}  // namespace processes
