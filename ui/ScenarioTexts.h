#pragma once

#include <QString>

#include <cstdint>

#include "station/ScenarioPlayer.h"

namespace ui {

// What the "Процессы" window shows of the scenario player.

QString ScenarioStateText(station::ScenarioPlayer::State state);
// "m:ss", or "h:mm:ss" from an hour on.
QString ScenarioTimeText(std::int64_t ms);
// "01:05 из 05:00" while a scenario is loaded, else "—".
QString ScenarioElapsedText(const station::ScenarioPlayer& player);
// "3 из 7", with ", проход 2" while a pass runs; "—" without a scenario.
QString ScenarioStepText(const station::ScenarioPlayer& player);
// The message of a file that is no scenario.
QString ScenarioNotLoadedText(const std::string& reason);

}  // namespace ui
