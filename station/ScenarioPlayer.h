#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "hostlink/Timer.h"
#include "model/Settings.h"
#include "station/ProcessRunner.h"
#include "station/Scenario.h"

// Plays a scenario on the station's thread. Time runs in ticks of its timer (TickMs), so that a
// pause holds it exactly and tests drive it with a manual clock. Steps act on the operator's
// values and the process runner, as the windows would.
class ScenarioPlayer {
public:
    static constexpr int TickMs = 100;
    enum class State { Empty, Ready, Running, Paused, Finished };

    // changed runs after every state change and every step applied; tanksChanged after a step
    // that set values.
    ScenarioPlayer(SystemState& state, ProcessRunner& runner, Timer& tick,
                   std::function<void()> changed, std::function<void()> tanksChanged);

    // Takes a scenario in place of the current one, stopped (Ready). The path is only shown.
    void Load(Scenario scenario, QString path);
    // From Ready or Finished: from the start. From Paused: on from where it stood.
    void Start();
    void Pause();
    // Back to Ready at time 0. Processes the scenario started keep their state.
    void Stop();

    State CurrentState() const { return state_; }
    const Scenario& Loaded() const { return scenario_; }
    const QString& Path() const { return path_; }
    std::int64_t ElapsedMs() const { return elapsedMs_; }
    // Steps applied in this pass (0..steps.size()); in a loop it starts again at 0.
    int StepsDone() const { return next_; }
    int Pass() const { return pass_; }

private:
    void Tick();
    void ApplyDue();

    SystemState& systemState_;
    ProcessRunner& runner_;
    Timer& tick_;
    std::function<void()> changed_;
    std::function<void()> tanksChanged_;
    Scenario scenario_;
    QString path_;
    State state_ = State::Empty;
    std::int64_t elapsedMs_ = 0;
    int next_ = 0;
    int pass_ = 0;
};
