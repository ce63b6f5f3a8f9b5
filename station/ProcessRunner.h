#pragma once

#include <functional>
#include <string>

#include "hostlink/Timer.h"
#include "model/ProcessEngine.h"
#include "model/Settings.h"

namespace station {

// Runs the tanks' processes on the station's thread: one engine step per tick of its timer
// (StepMs by default). The timer runs only while some process does, so that a program without
// moving values costs nothing and behaves exactly as it always did.
class ProcessRunner {
public:
    static constexpr int StepMs = 500;

    // changed runs after every step that changed a value or stopped a part, and after every
    // Set/Stop: the station tells its views from there.
    ProcessRunner(model::SystemState& state, hostlink::Timer& step, std::string decimalSeparator,
                  std::function<void()> changed);

    // Replaces a tank's process settings (index 0..15), `on` flags included, and restarts the
    // engine's hold on the tank. An index outside 0..15 is ignored.
    void Set(int tank, const model::TankProcess& process);
    const model::TankProcess& Get(int tank) const;
    // Every part of one tank, or of all tanks, off; the settings stay for a later start.
    void Stop(int tank);
    void StopAll();
    bool AnyRunning() const;

private:
    void Tick();
    void FollowTimer();

    model::SystemState& state_;
    hostlink::Timer& step_;
    model::ProcessEngine engine_;
    std::function<void()> changed_;
};

}  // namespace station
