#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "ProgramFolder.h"
#include "PtyHost.h"

// The built program as a process of its own, in a folder of its own whose COM1 is a
// pseudo-terminal: the host's view of a whole run, from start-up to a kill.
class EndToEndTest : public QObject {
    Q_OBJECT

    // TANK1's part of the saved file.
    static QString FirstTank(const QString& ini) {
        const qsizetype start = ini.indexOf(QStringLiteral("[TANK1]"));
        if (start < 0) return {};
        const qsizetype end = ini.indexOf(QStringLiteral("[TANK2]"), start);
        return ini.mid(start, end < 0 ? -1 : end - start);
    }

private slots:
    void aHostTalksToTheProgramAndAKillKeepsWhatItWrote() {
        ProgramFolder folder;
        PtyHost host;
        QVERIFY(folder.Valid());
        QVERIFY(host.Valid());
        QVERIFY(folder.MapPort(1, host.SlavePath()));
        // A copy, since the program finds its folder through its own resolved path.
        const QString program = folder.FilePath(QStringLiteral("sondrix"));
        QVERIFY(QFile::copy(QStringLiteral(SONDRIX_BINARY), program));
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcess sondrix;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        sondrix.setProcessEnvironment(environment);
        sondrix.setWorkingDirectory(folder.Path());
        sondrix.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sondrix.start(program, {});
        QVERIFY(sondrix.waitForStarted(5000));

        QCOMPARE(host.ReadFrame(10000), Frame("@0083029100"));
        QElapsedTimer sinceStartup;
        sinceStartup.start();

        // The first measurement runs for 1000 ms: busy first, then the status.
        const std::string status = Frame("@000C00");
        QCOMPARE(host.Ask(status), Frame("@000C028403"));
        std::string reply;
        while (sinceStartup.elapsed() < 5000) {
            reply = host.Ask(status);
            if (reply != Frame("@000C028403")) break;
            host.Silent(50);
        }
        QCOMPARE(reply, Frame("@000C020007"));
        QVERIFY2(sinceStartup.elapsed() >= 500, "the first measurement ended far too early");

        // The host sets the stand height of tank 1 to 1500 (0x05DC).
        QCOMPARE(host.Ask(Frame("@0083039005DC")), Frame("@0083029000"));

        sondrix.terminate();  // SIGTERM
        QVERIFY(sondrix.waitForFinished(10000));
        QCOMPARE(sondrix.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sondrix.exitCode(), 0);
        QVERIFY2(FirstTank(folder.IniText()).contains(QStringLiteral("\nHadd=1500")),
                 qPrintable(folder.IniText().left(400)));
    }
};

QTEST_GUILESS_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
