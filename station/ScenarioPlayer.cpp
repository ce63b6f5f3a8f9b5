#include "station/ScenarioPlayer.h"

#include <algorithm>

#include "model/TankRules.h"

using namespace model;
using namespace hostlink;

namespace station {

static_assert(ScenarioPlayer::TickMs <= MinScenarioLoopMs,
              "a pass of a looping scenario lasts at least a tick");

ScenarioPlayer::ScenarioPlayer(SystemState& state, ProcessRunner& runner, Timer& tick,
                               std::function<void()> changed, std::function<void()> tanksChanged)
    : systemState_(state),
      runner_(runner),
      tick_(tick),
      changed_(std::move(changed)),
      tanksChanged_(std::move(tanksChanged)) {
    tick_.SetEnabled(false);
    tick_.SetInterval(TickMs);
    tick_.SetOnTick([this] { Tick(); });
}

void ScenarioPlayer::Load(Scenario scenario, QString path) {
    // The scenario that ran is gone: its timer must not go on to step through the new one.
    tick_.SetEnabled(false);
    scenario_ = std::move(scenario);
    path_ = std::move(path);
    state_ = scenario_.steps.empty() ? State::Empty : State::Ready;
    elapsedMs_ = 0;
    next_ = 0;
    pass_ = 0;
    Tell(Event::Loaded);
}

void ScenarioPlayer::Start() {
    switch (state_) {
        case State::Empty:
        case State::Running:
            return;
        case State::Paused:
            state_ = State::Running;
            tick_.SetEnabled(true);
            Tell(Event::Resumed);
            return;
        case State::Ready:
        case State::Finished:
            break;
    }
    elapsedMs_ = 0;
    next_ = 0;
    pass_ = 1;
    state_ = State::Running;
    tick_.SetEnabled(true);
    Tell(Event::Started);
    ApplyDue();
}

void ScenarioPlayer::Pause() {
    if (state_ != State::Running) return;
    tick_.SetEnabled(false);
    state_ = State::Paused;
    Tell(Event::Paused);
}

void ScenarioPlayer::Stop() {
    if (state_ == State::Empty || state_ == State::Ready) return;
    tick_.SetEnabled(false);
    state_ = State::Ready;
    elapsedMs_ = 0;
    next_ = 0;
    pass_ = 0;
    Tell(Event::Stopped);
}

void ScenarioPlayer::Tick() {
    if (state_ != State::Running) return;
    elapsedMs_ += tick_.Interval();
    ApplyDue();
}

void ScenarioPlayer::ApplyDue() {
    // A pass lasts at least a tick, so one tick starts a pass or two at most; the bound only
    // keeps a scenario built by hand, without that check, from holding the thread.
    for (int passes = 0; state_ == State::Running && passes < 100;) {
        const auto count = static_cast<int>(scenario_.steps.size());
        if (next_ < count) {
            if (scenario_.steps[next_].atMs > elapsedMs_) return;
            // A copy: a view told of the step may load another scenario meanwhile.
            const ScenarioStep step = scenario_.steps[next_];
            ++next_;
            Apply(step);
            if (state_ != State::Running) return;
            Tell(Event::StepApplied);
            continue;
        }
        if (!scenario_.loop || scenario_.durationMs <= 0) {
            tick_.SetEnabled(false);
            state_ = State::Finished;
            Tell(Event::Finished);
            return;
        }
        // The time past the end carries over, so that passes do not drift.
        elapsedMs_ = std::max<std::int64_t>(0, elapsedMs_ - scenario_.durationMs);
        next_ = 0;
        ++pass_;
        ++passes;
        Tell(Event::PassStarted);
    }
}

void ScenarioPlayer::Apply(const ScenarioStep& step) {
    const auto isTank = [](int tank) { return tank >= 0 && tank < TankCount; };
    if (step.stop) {
        for (const int tank : step.tanks)
            if (isTank(tank)) runner_.Stop(tank);
    }
    if (!step.set.empty()) {
        // As the main window takes a typed value: stored, then every tank held to its limits.
        for (const int tank : step.tanks) {
            if (!isTank(tank)) continue;
            for (const auto& [reading, value] : step.set) {
                StoreTypedReading(systemState_.Tanks[tank], reading, value);
                NormaliseTanks(systemState_.Tanks);
            }
        }
        if (tanksChanged_) tanksChanged_();
    }
    if (!step.process.Empty()) {
        for (const int tank : step.tanks)
            if (isTank(tank)) runner_.Set(tank, step.process.AppliedTo(runner_.Get(tank)));
    }
}

void ScenarioPlayer::Tell(Event event) {
    event_ = event;
    if (changed_) changed_();
}

}  // namespace station
