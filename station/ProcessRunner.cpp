/*
 * Steps the tanks' processes from a timer. Set and Stop replace a tank's stored process and
 * restart the engine's hold on that tank, StopAll switches every tank's parts off, and each of
 * these and every tick ends in FollowTimer, which keeps the timer running only while the engine
 * reports a running process.
 */
#include "station/ProcessRunner.h"

using namespace model;
using namespace hostlink;

namespace station {

namespace {

bool IsTank(int tank) {
    return tank >= 0 && tank < TankCount;
}

}  // namespace

ProcessRunner::ProcessRunner(SystemState& state, Timer& step, std::string decimalSeparator,
                             std::function<void()> changed)
    : state_(state),
      step_(step),
      engine_(state, std::move(decimalSeparator)),
      changed_(std::move(changed)) {
    // The timer starts off; only FollowTimer turns it on, once something runs.
    step_.SetEnabled(false);
    step_.SetInterval(StepMs);
    step_.SetOnTick([this] { Tick(); });
}

void ProcessRunner::Set(int tank, const TankProcess& process) {
    if (!IsTank(tank)) return;
    state_.Processes[tank] = process;
    engine_.Restart(tank);
    FollowTimer();
    if (changed_) changed_();
}

const TankProcess& ProcessRunner::Get(int tank) const {
    // An index outside 0..15 gets a shared default process instead of a reference into the array.
    static const TankProcess none;
    return IsTank(tank) ? state_.Processes[tank] : none;
}

void ProcessRunner::Stop(int tank) {
    if (!IsTank(tank)) return;
    Set(tank, state_.Processes[tank].Stopped());
}

void ProcessRunner::StopAll() {
    // Unlike Stop, which goes through Set, this does not restart the engine for each tank.
    for (TankProcess& process : state_.Processes)
        process = process.Stopped();
    FollowTimer();
    if (changed_) changed_();
}

bool ProcessRunner::AnyRunning() const {
    return engine_.AnyRunning();
}

void ProcessRunner::Tick() {
    // The engine advances by the timer's current interval, the time one tick stands for.
    const bool changed = engine_.Step(step_.Interval());
    FollowTimer();
    if (changed && changed_) changed_();
}

void ProcessRunner::FollowTimer() {
    // Nothing moves: no tick at all, so an idle program stays idle.
    step_.SetEnabled(engine_.AnyRunning());
}

}  // namespace station
