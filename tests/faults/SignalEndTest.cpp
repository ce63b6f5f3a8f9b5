#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>

#include <memory>

#include "ProgramFolder.h"
#include "PtyHost.h"

// The built program as a process, ended by a signal as a logout, a shutdown or Ctrl+C ends it,
// with nobody at the screen (offscreen). It must end by itself in a few seconds, with a status
// that tells whether its settings were saved.
class SignalEndTest : public QObject {
    Q_OBJECT

    // A program folder with a copy of the program (which finds its folder through its own path)
    // and COM1 on a pseudo-terminal.
    struct Run {
        ProgramFolder folder;
        PtyHost host;
        QProcess sondrix;
    };

    static std::unique_ptr<Run> Prepare() {
        auto run = std::make_unique<Run>();
        if (!run->folder.Valid() || !run->host.Valid()) return nullptr;
        if (!run->folder.MapPort(1, run->host.SlavePath())) return nullptr;
        const QString program = run->folder.FilePath(QStringLiteral("sondrix"));
        if (!QFile::copy(QStringLiteral(SONDRIX_BINARY), program)) return nullptr;
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return run;
    }

    // Starts the program and waits until it is up: it greets the host at start-up.
    static bool Start(Run& run) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.sondrix.setProcessEnvironment(environment);
        run.sondrix.setWorkingDirectory(run.folder.Path());
        run.sondrix.start(run.folder.FilePath(QStringLiteral("sondrix")), {});
        if (!run.sondrix.waitForStarted(5000)) return false;
        return run.host.ReadFrame(10000) == Frame("@0083029100");
    }

    static QByteArray IniBytes(const Run& run) {
        QFile file(run.folder.FilePath(QStringLiteral("Sondrix.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void aFailedSaveEndsTheProgramWithAFailure_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("folderInstead");
        QTest::newRow("SIGTERM, read-only file") << int{SIGTERM} << false;
        QTest::newRow("SIGINT, a folder stands for the file") << int{SIGINT} << true;
        QTest::newRow("SIGHUP, read-only file") << int{SIGHUP} << false;
    }

    // Before, the save's message box waited for a click that nobody would give, and the program
    // lived on until a second signal.
    void aFailedSaveEndsTheProgramWithAFailure() {
        QFETCH(int, signal);
        QFETCH(bool, folderInstead);
        const std::unique_ptr<Run> run = Prepare();
        QVERIFY(run);
        const QString ini = run->folder.FilePath(QStringLiteral("Sondrix.ini"));
        const QByteArray old = "[COM CONFIG]\r\nComPort=1\r\n";
        if (folderInstead) {
            QVERIFY(QDir(run->folder.Path()).mkdir(QStringLiteral("Sondrix.ini")));
        } else {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
            file.close();
            // No write bit at all: refused even for root.
            QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup));
        }
        QVERIFY(Start(*run));

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(static_cast<pid_t>(run->sondrix.processId()), signal), 0);
        QVERIFY2(run->sondrix.waitForFinished(8000), "the program did not end by itself");
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run->sondrix.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run->sondrix.exitCode(), 74);
        const QString said = QString::fromLocal8Bit(run->sondrix.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("Не удалось сохранить настройки в файл ") + ini),
                 qPrintable(said));
        if (!folderInstead) QCOMPARE(IniBytes(*run), old);
    }

    // A good save ends with status 0, however many signals keep coming while the program ends:
    // none of them may kill it once its settings are saved.
    void aGoodSaveEndsCleanlyUnderAFloodOfSignals() {
        for (int round = 0; round < 3; ++round) {
            const std::unique_ptr<Run> run = Prepare();
            QVERIFY(run);
            QVERIFY(Start(*run));
            const auto pid = static_cast<pid_t>(run->sondrix.processId());
            QElapsedTimer clock;
            clock.start();
            int sent = 0;
            while (run->sondrix.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
                for (int burst = 0; burst < 20 && ::kill(pid, SIGTERM) == 0; ++burst)
                    ++sent;
                run->sondrix.waitForFinished(1);
            }
            QVERIFY2(run->sondrix.state() == QProcess::NotRunning, "the program did not end");
            QVERIFY2(run->sondrix.exitStatus() == QProcess::NormalExit,
                     qPrintable(QStringLiteral("killed by a signal after %1 were sent in round %2")
                                    .arg(sent)
                                    .arg(round)));
            QCOMPARE(run->sondrix.exitCode(), 0);
            QVERIFY(IniBytes(*run).contains("[TANK16]"));
        }
    }
};

QTEST_GUILESS_MAIN(SignalEndTest)
#include "SignalEndTest.moc"
