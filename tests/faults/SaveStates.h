#pragma once

#include "model/Settings.h"

// The two sets of settings that the save loop writes in turn: every tank differs between them,
// so a file that mixes them, or is cut short, matches neither.
inline model::SystemState SaveState(bool second) {
    model::SystemState s;
    s.ComSettings.ComPort = second ? 7 : 3;
    s.MeasurementSettings = {second ? 4000 : 2000, second ? 9000 : 6000};
    for (int i = 0; i < model::TankCount; ++i) {
        model::STankParams& t = s.Tanks[i];
        const auto n = static_cast<std::uint32_t>(i) + (second ? 1000u : 0u);
        t.Version = second ? "NEW-VERSION" : "old";
        t.Copyright = std::string(second ? 200 : 20, second ? 'n' : 'o');
        t.Hoil = 10000 + n;
        t.Hsens = 30000 + n;
        t.T = second ? -150 : 150;
        for (auto& h : t.HT)
            h = 500 + n;
    }
    return s;
}
