#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/CalTableIndex.h"
#include "model/Settings.h"

namespace model {

// Moves the operator's values (Tanks) of every tank whose process runs (state.Processes), as
// if the operator typed them: the same limits as an edit in the main window, then NormaliseTanks.
// The host sees them at the next measurement. Levels go through the tanks' calibration tables of
// Measured (loaded by LoadCalTables), read with the windows' decimal separator.
//
// The engine keeps each tank's value in full precision between steps, so that slow rates are not
// lost to the tenths the tank holds; it writes them rounded to the nearest tenth. A value that
// someone else changed since the last step (the operator, the API, a scenario) is taken over as
// the new starting point.
//
// Limits, as NormaliseTanks keeps them: the product between the water level and Hsens, the water
// between 0 and its limit (100.0 mm, or Hsens for a sensor below 250.0 mm), the temperature
// within -40.0..50.0 degC and the density within 700.0..900.0 kg/m3. A part that moves away from
// its target (the target lies behind it) stops where it is.
//
// With a table, a step turns the flow into a volume and the volume into a level through the
// table; where the table's volume does not follow (above its top height, before the first
// measurement gives a table without an H entry its sensor height, or rows that hold nothing) the
// level stands still while the product keeps running.
//
// Noise goes on the level while the product runs and on the temperature while its part runs,
// never on a value that reached its target or limit in the step. Every step of a tank draws the
// same two numbers, so a seed gives the same noise whatever runs.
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

    // One tank's running parts: moves what the engine holds and writes it into Tanks, before
    // NormaliseTanks.
    void StepTank(int tank, double dtMs);
    // Moves the held level; true when it reached its target or a limit.
    bool StepProduct(int tank, Held& held, double dtMs);
    // The level change in 0.1 mm that the flow makes in dtMs through the tank's table, from the
    // level levelTenths; 0 where the table's volume does not follow.
    double TableLevelChange(int tank, double levelTenths, double flowM3h, double dtMs);
    // The tank's table of Measured, read again only when its lines changed (a new load).
    const CalTableIndex& TableOf(int tank);

    SystemState& state_;
    std::string decimal_;
    std::array<Held, TankCount> held_{};
    struct Table {
        std::vector<std::string> lines;
        CalTableIndex index;
    };
    std::array<Table, TankCount> tables_;
};

}  // namespace model
