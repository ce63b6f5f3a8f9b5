#pragma once

// The headless program as a process of its own, for the tests of tests/app.

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

inline const QString Program = QStringLiteral(SONDRIX_BINARY);

// This process's environment with no display and no platform chosen.
inline QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// A headless Sondrix as a process of its own, with no display and no Qt platform plugin to be
// had, on a settings folder given with --dir.
class Headless {
public:
    explicit Headless(const QString& dir, QStringList extra = {}) {
        QProcessEnvironment environment = WithoutDisplay();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"),
                           QStringLiteral("/nonexistent"));
        process.setProcessEnvironment(environment);
        process.start(
            Program,
            QStringList{QStringLiteral("--headless"), QStringLiteral("--dir"), dir} + extra);
    }
    ~Headless() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    // Waits until stderr holds text; false when the process ends or time is up first.
    bool WaitLog(const QString& text, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!log.contains(text)) {
            if (deadline.hasExpired()) return false;
            process.waitForReadyRead(50);
            log += QString::fromUtf8(process.readAllStandardError());
            if (process.state() == QProcess::NotRunning && !log.contains(text)) return false;
        }
        return true;
    }

    // SIGTERM, then the exit code, or -1 when it did not end normally within a few seconds.
    int Terminate() {
        process.terminate();
        return Finish();
    }

    int Finish() {
        if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        log += QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }

    QProcess process;
    QString log;
};
