/*
 * Turns the scenario player's state, elapsed time and step count into the Russian labels of the
 * processes window. The time text serves for both the elapsed and the total time.
 */
#include "ui/ScenarioTexts.h"

#include <algorithm>

using namespace model;
using namespace hostlink;
using namespace station;

namespace ui {

QString ScenarioStateText(ScenarioPlayer::State state) {
    using S = ScenarioPlayer::State;
    switch (state) {
        case S::Empty:
            return QStringLiteral("не загружен");
        case S::Ready:
            return QStringLiteral("готов к пуску");
        case S::Running:
            return QStringLiteral("выполняется");
        case S::Paused:
            return QStringLiteral("пауза");
        case S::Finished:
            return QStringLiteral("завершён");
    }
    // Reached only for a value outside the listed states; it gives an empty text.
    return {};
}

QString ScenarioTimeText(std::int64_t ms) {
    // Negative times count as zero and parts of a second are dropped: 65999 ms gives 65 s, shown
    // as "1:05".
    const std::int64_t seconds = std::max<std::int64_t>(0, ms) / 1000;
    const auto two = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); };
    // From 3600 s on, the minutes wrap at 60 and are padded: 3725 s gives "1:02:05".
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(two(seconds / 60 % 60), two(seconds % 60));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
}

QString ScenarioElapsedText(const ScenarioPlayer& player) {
    if (player.CurrentState() == ScenarioPlayer::State::Empty) return QStringLiteral("—");
    return QStringLiteral("%1 из %2")
        .arg(ScenarioTimeText(player.ElapsedMs()), ScenarioTimeText(player.Loaded().durationMs));
}

QString ScenarioStepText(const ScenarioPlayer& player) {
    if (player.CurrentState() == ScenarioPlayer::State::Empty) return QStringLiteral("—");
    QString text =
        QStringLiteral("%1 из %2").arg(player.StepsDone()).arg(player.Loaded().steps.size());
    // The pass number is added only for a looping scenario, once Pass() is above zero.
    if (player.Pass() > 0 && player.Loaded().loop)
        text += QStringLiteral(", проход %1").arg(player.Pass());
    return text;
}

QString ScenarioNotLoadedText(const std::string& reason) {
    return QStringLiteral("Сценарий не загружен: ") + QString::fromStdString(reason);
}

}  // namespace ui
