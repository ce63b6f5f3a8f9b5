#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "hostlink/Timer.h"
#include "model/Settings.h"
#include "station/ProcessRunner.h"
#include "station/Scenario.h"

namespace station {

// Plays a scenario on the station's thread. Time runs in ticks of its timer (TickMs), so that a
// pause holds it exactly and tests drive it with a manual clock: a step is applied at the first
// tick at or after its time (the steps at 0 s at once, on Start). Steps act on the operator's
// values and the process runner, as the windows would. A looping scenario starts its next pass
// as soon as its last step is applied, so the steps at 0 s follow it at the same moment.
class ScenarioPlayer {
public:
    static constexpr int TickMs = 100;
    enum class State { Empty, Ready, Running, Paused, Finished };
    // What a call of changed is about.
    enum class Event {
        Loaded,
        Started,
        Resumed,
        Paused,
        Stopped,
        StepApplied,
        PassStarted,
        Finished
    };

    // changed runs after every state change and every step applied (LastEvent tells which);
    // tanksChanged after a step that set values.
    ScenarioPlayer(model::SystemState& state, ProcessRunner& runner, hostlink::Timer& tick,
                   std::function<void()> changed, std::function<void()> tanksChanged);

    // Takes a scenario in place of the current one, stopped (Ready; Empty without steps). The
    // path is only shown.
    void Load(Scenario scenario, QString path);
    // From Ready or Finished: from the start. From Paused: on from where it stood. Otherwise
    // nothing.
    void Start();
    // Running only: time stands still until Start.
    void Pause();
    // Back to Ready at time 0. Processes the scenario started keep their state.
    void Stop();

    Event LastEvent() const { return event_; }
    State CurrentState() const { return state_; }
    const Scenario& Loaded() const { return scenario_; }
    const QString& Path() const { return path_; }
    std::int64_t ElapsedMs() const { return elapsedMs_; }
    // Steps applied in this pass (0..steps.size()); in a loop it starts again at 0.
    int StepsDone() const { return next_; }
    // The pass under way, from 1; 0 before the start.
    int Pass() const { return pass_; }

private:
    void Tick();
    void ApplyDue();
    void Apply(const ScenarioStep& step);
    void Tell(Event event);

    model::SystemState& systemState_;
    ProcessRunner& runner_;
    hostlink::Timer& tick_;
    std::function<void()> changed_;
    std::function<void()> tanksChanged_;
    Scenario scenario_;
    QString path_;
    State state_ = State::Empty;
    std::int64_t elapsedMs_ = 0;
    int next_ = 0;
    int pass_ = 0;
    Event event_ = Event::Loaded;
};

}  // namespace station
