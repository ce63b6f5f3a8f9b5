#pragma once

#include <QObject>
#include <QString>

class Station;

// The headless run's view: every status change of the station as one line on stderr, with a
// timestamp, a stable English key that scripts can match, and the operator's Russian text, worded
// as the windows word it (ui/OperatorTexts.h).
//   2026-12-13T00:41:07.123 port-open-failed COM1 /dev/ttyS0: Не удалось открыть порт
//   2026-12-13T00:41:08.456 tcp-connected 127.0.0.1:51234
class HeadlessLog : public QObject {
public:
    explicit HeadlessLog(Station& station);

    // One line with the key and the text; for the run's own events (start, stop).
    static void Line(const char* key, const QString& text);

private:
    QString Port(unsigned port) const;

    Station& station_;
};
