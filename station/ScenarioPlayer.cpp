#include "station/ScenarioPlayer.h"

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
    scenario_ = std::move(scenario);
    path_ = std::move(path);
    state_ = State::Ready;
    if (changed_) changed_();
}

void ScenarioPlayer::Start() {}
void ScenarioPlayer::Pause() {}
void ScenarioPlayer::Stop() {}
void ScenarioPlayer::Tick() {}
void ScenarioPlayer::ApplyDue() {}
