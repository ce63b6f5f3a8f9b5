#include "model/ProcessEngine.h"

ProcessEngine::ProcessEngine(SystemState& state, std::string decimalSeparator)
    : state_(state), decimal_(std::move(decimalSeparator)) {}

bool ProcessEngine::Step(double) {
    return false;
}

void ProcessEngine::Restart(int tank) {
    if (tank >= 0 && tank < TankCount) held_[tank] = Held{};
}

bool ProcessEngine::AnyRunning() const {
    for (const TankProcess& process : state_.Processes)
        if (process.AnyOn()) return true;
    return false;
}
