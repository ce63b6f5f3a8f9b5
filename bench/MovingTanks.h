#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "model/TankProcess.h"

// The tanks of the processes benchmark, shared by the benchmark and sondrix-moving.

// A 30 m tank: 10 litres per mm up to 1 m, 20 above; a row per centimetre.
inline std::string TallTable() {
    std::string text = "H=30000\r\n";
    double v = 0.0;
    for (int n = 0; n < 3000; ++n) {
        const double dv = n < 100 ? 0.01 : 0.02;
        char row[64];
        std::snprintf(row, sizeof row, "%d=%.3f %.2f\r\n", n, v, dv);
        text += row;
        v += 10 * dv;
    }
    return text;
}

// Every tank half full, on the table, with bottom water; the program starts them moving.
inline std::string TallIni() {
    std::string ini;
    for (int i = 1; i <= model::TankCount; ++i) {
        ini += "[TANK" + std::to_string(i) +
               "]\r\nTable=table.txt\r\nHsens=300000\r\nHoil=150000\r\nHh2o=500\r\nT=150\r\n"
               "P=8000\r\n";
    }
    return ini;
}

// Every part running, slow enough that none reaches a target or a limit within an hour: half the
// tanks fill, half drain.
inline model::TankProcess Moving(int tank) {
    model::TankProcess p;
    p.product = {true, tank % 2 == 0 ? 6.0 : -6.0, 0.0, std::nullopt};
    p.water = {true, 1.0, std::nullopt};
    p.temperature = {true, 30.0, 600.0};
    p.density = {true, 0.5, std::nullopt};
    p.noise = {0.5, 0.05, static_cast<std::uint32_t>(tank + 1)};
    return p;
}
