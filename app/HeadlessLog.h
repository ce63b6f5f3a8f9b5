#pragma once

#include <QObject>
#include <QString>

#include <array>

#include "model/TankParams.h"

namespace station {
class Station;
}

namespace app {

// The headless run's view: every status change of the station as one line on stderr, with a
// timestamp, a stable English key that scripts can match, and the operator's Russian text, worded
// as the windows word it (ui/OperatorTexts.h).
//   2026-12-13T00:41:07.123 port-open-failed COM1 /dev/ttyS0: Не удалось открыть порт
//   2026-12-13T00:41:08.456 tcp-connected 127.0.0.1:51234
//   2026-12-13T00:41:09.001 scenario-step 1/3 at 0.0 s: tanks 1
//   2026-12-13T00:41:09.002 process-started tank 1: product
class HeadlessLog : public QObject {
public:
    explicit HeadlessLog(station::Station& station);

    // One line with the key and the text; for the run's own events (start, stop).
    static void Line(const char* key, const QString& text);

private:
    QString Port(unsigned port) const;
    void ScenarioEvent();
    void ProcessChanges();

    station::Station& station_;
    // Which parts of each tank's process ran at the last report: product, water, temperature,
    // density.
    std::array<std::array<bool, 4>, model::TankCount> running_{};
};

}  // namespace app
