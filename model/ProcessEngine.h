#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/Settings.h"

// Moves the operator's values (Tanks) of every tank whose process runs (state.Processes), as
// if the operator typed them: the same limits as an edit in the main window, then NormaliseTanks.
// The host sees them at the next measurement. Levels go through the tanks' calibration tables of
// Measured (loaded by LoadCalTables), read with the windows' decimal separator.
//
// The engine keeps each tank's value in full precision between steps, so that slow rates are not
// lost to the tenths the tank holds. A value that someone else changed since the last step (the
// operator, the API, a scenario) is taken over as the new starting point.
class ProcessEngine {
public:
    ProcessEngine(SystemState& state, std::string decimalSeparator);

    // Advances every running part by dtMs. A part that reaches its target or a limit is switched
    // off in state.Processes. Returns true when any value of Tanks or any `on` changed.
    bool Step(double dtMs);

    // Forgets what the engine holds for a tank (its precise values, its noise sequence): the next
    // step starts from Tanks and from the noise seed. Called whenever a tank's process is set.
    void Restart(int tank);

    bool AnyRunning() const;

private:
    SystemState& state_;
    std::string decimal_;
    struct Held {
        bool primed = false;
        double level = 0.0;        // 0.1 mm
        double water = 0.0;        // 0.1 mm
        double temperature = 0.0;  // 0.1 degC
        double density = 0.0;      // 0.1 kg/m3
        std::uint32_t writtenLevel = 0;
        std::uint32_t writtenWater = 0;
        std::int32_t writtenTemperature = 0;
        std::uint32_t writtenDensity = 0;
        std::uint64_t noise = 0;  // the noise generator's state
    };
    std::array<Held, TankCount> held_{};
};
