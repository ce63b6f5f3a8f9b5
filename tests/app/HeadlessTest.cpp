/*
 * Runs the program as a separate process, through the Headless wrapper or a bare QProcess, and
 * checks it from outside: the frames a pseudo-terminal or TCP host exchanges with it, the lines it
 * writes on stderr, its exit status, and the Sondrix.ini left in a throwaway ProgramFolder. Each
 * test builds its own folder and host, starts the program, and ends it with SIGTERM or lets it
 * exit by itself, so saved settings are checked only after the process is gone. The command-line
 * cases run a data table against short-lived processes, and the TCP case also samples the
 * process's processor use from /proc.
 */
#include <QFile>
#include <QProcess>
#include <QTest>

#include <unistd.h>

#include <memory>
#include <utility>

#include "HeadlessProcess.h"
#include "ProgramFolder.h"
#include "PtyHost.h"
#include "TcpHost.h"
#include "support/ImmutableFolder.h"

namespace {

// Processor time the process has used so far, in clock ticks.
long long CpuTicks(qint64 pid) {
    // Returns -1 when /proc has no entry for pid, as once the process has ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Counting from the state field just after ") ", indexes 11 and 12 are the user and system
    // times of proc(5); a field missing from a short line counts as 0.
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// Share of one core, in percent, that the process used over ms.
double CorePercent(qint64 pid, int ms) {
    const long long before = CpuTicks(pid);
    PumpEvents(ms);
    const double ticks = static_cast<double>(CpuTicks(pid) - before);
    // Example: 20 ticks over 2000 ms at 100 ticks per second is 0.2 s of processor time in 2 s, or
    // 10 percent.
    return 100.0 * ticks / static_cast<double>(::sysconf(_SC_CLK_TCK)) / (ms / 1000.0);
}

}  // namespace

// The program without windows: start, answers, saving and exit status, the log lines, one
// instance per folder, and the command line.
class HeadlessTest : public QObject {
    Q_OBJECT

private slots:
    void startsAnswersAndSavesOnSigterm() {
        ProgramFolder folder;
        PtyHost host;
        QVERIFY(folder.MapPort(1, host.SlavePath()));
        Headless sondrix(folder.Path());
        // Up to 10 s for the start-up frame the program sends on the port, which also shows the
        // port is open.
        QCOMPARE(host.ReadFrame(10000), Frame("@0083029100"));
        QVERIFY(sondrix.WaitLog(QStringLiteral(" port-opened COM1 ")));
        // Busy through the first measurement, then the idle status.
        std::string reply = host.Ask(Frame("@000C00"));
        // Up to 100 polls 50 ms apart, about 5 s, while the reply is still the busy one; the first
        // other reply ends the loop and must be the idle status.
        for (int i = 0; i < 100 && reply == Frame("@000C028403"); ++i) {
            host.Silent(50);
            reply = host.Ask(Frame("@000C00"));
        }
        QCOMPARE(reply, Frame("@000C020007"));
        // This write is what the Hadd line checked in the saved file after SIGTERM must reflect.
        QCOMPARE(host.Ask(Frame("@0083039005DC")), Frame("@0083029000"));

        // Terminate gives -1 on a crash or a hang past 5 s, so 0 means a normal exit after saving.
        QCOMPARE(sondrix.Terminate(), 0);
        QVERIFY2(folder.IniText().contains(QStringLiteral("\nHadd=1500")),
                 qPrintable(folder.IniText().left(300)));
        QVERIFY(sondrix.log.contains(QStringLiteral(" port-closed COM1 ")));
        QVERIFY(sondrix.log.contains(QStringLiteral(" stopped settings saved")));
    }

    void aFolderThatCannotBeSavedEndsNonZero() {
        ProgramFolder folder;
        Headless sondrix(folder.Path());
        QVERIFY(sondrix.WaitLog(QStringLiteral(" started ")));
        // The folder is made immutable only after the " started " line, so start-up runs normally
        // and just the save at SIGTERM fails.
        if (!SetImmutable(QFile::encodeName(folder.Path()).constData(), true))
            QSKIP("the file system cannot make a folder immutable");
        const int status = sondrix.Terminate();
        // Cleared before any check, since a failing QCOMPARE returns at once and would leave the
        // folder immutable.
        SetImmutable(QFile::encodeName(folder.Path()).constData(), false);
        QCOMPARE(status, 74);
        QVERIFY2(sondrix.log.contains(QStringLiteral(" save-failed ")), qPrintable(sondrix.log));
        // The failed save leaves no partial Sondrix.ini behind.
        QVERIFY(!QFile::exists(folder.FilePath(QStringLiteral("Sondrix.ini"))));
    }

    void aPortThatDoesNotOpenIsLoggedAtOnce() {
        ProgramFolder folder;  // has ports/, but no com1 in it
        Headless sondrix(folder.Path());
        // The 3 s bound, tighter than the default 5 s, is what checks that the failure is logged
        // promptly.
        QVERIFY(sondrix.WaitLog(QStringLiteral(" port-open-failed COM1 ") +
                                    folder.FilePath(QStringLiteral("ports/com1")) +
                                    QStringLiteral(": Не удалось открыть порт"),
                                3000));
        QCOMPARE(sondrix.Terminate(), 0);
    }

    void aSecondInstanceOnTheFolderIsRefused() {
        ProgramFolder folder;
        PtyHost host;
        QVERIFY(folder.MapPort(1, host.SlavePath()));
        Headless first(folder.Path());
        // Waiting for the first instance's start-up frame makes sure it holds the folder before
        // the second one starts.
        QCOMPARE(host.ReadFrame(10000), Frame("@0083029100"));

        Headless second(folder.Path());
        // The second exits by itself with status 69, without being signalled.
        QCOMPARE(second.Finish(), 69);
        QVERIFY2(second.log.contains(QStringLiteral(" instance-running ")), qPrintable(second.log));
        QVERIFY(second.log.contains(folder.Path()));
        // The refusal names the holder by the first process's pid.
        QVERIFY(second.log.contains(QString::number(first.process.processId())));
        // No settings are written yet: the first is still running and the second never got the
        // folder.
        QVERIFY(!QFile::exists(folder.FilePath(QStringLiteral("Sondrix.ini"))));

        // The first one runs on, and what the host writes to it is what gets saved.
        host.Silent(1200);
        // The first instance still answers after the second is gone, and this write must show in
        // what it saves.
        QCOMPARE(host.Ask(Frame("@0083039005DC")), Frame("@0083029000"));
        QCOMPARE(first.Terminate(), 0);
        QVERIFY(folder.IniText().contains(QStringLiteral("\nHadd=1500")));
    }

    void portOptionOpensThatPortAndKeepsIt() {
        ProgramFolder folder;
        PtyHost host;
        // The pseudo-terminal is mapped only as port 7, so the start-up frame arrives only if
        // --port 7 was obeyed; ComPort=7 then shows it is saved too.
        QVERIFY(folder.MapPort(7, host.SlavePath()));
        Headless sondrix(folder.Path(), {QStringLiteral("--port"), QStringLiteral("7")});
        QCOMPARE(host.ReadFrame(10000), Frame("@0083029100"));
        QCOMPARE(sondrix.Terminate(), 0);
        QVERIFY(folder.IniText().contains(QStringLiteral("ComPort=7")));
    }

    // The TCP line: its log lines, one host at a time, no processor time while it waits, with a
    // host or without (a generous bound that only a busy loop would cross; the goal is in bench/).
    void tcpLineLogsItsHostsAndStaysIdle() {
        ProgramFolder folder;
        const std::uint16_t port = FreeTcpPort();
        const QString number = QString::number(port);
        Headless sondrix(folder.Path(), {QStringLiteral("--tcp"), number});
        // Up to 10 s for the listening line with the chosen port on the loopback address.
        QVERIFY2(sondrix.WaitLog(QStringLiteral("tcp-listening TCP 127.0.0.1:") + number, 10000),
                 qPrintable(sondrix.log));
        // The pause keeps start-up work out of the idle share measured over the next 2 s.
        PumpEvents(500);
        const double noHost = CorePercent(sondrix.process.processId(), 2000);
        QVERIFY2(noHost < 10, qPrintable(QString::number(noHost)));

        TcpHost host(port);
        const QString address = QString::fromStdString(host.Address());
        // The log names the host by the address it connected from, as TcpHost reports it.
        QVERIFY(sondrix.WaitLog(QStringLiteral("tcp-connected ") + address));
        QVERIFY(QByteArray::fromStdString(host.Ask(Frame("@000C00"))).startsWith("@000C02"));
        {
            // A second connection while one host is served: the program must close it within 3 s
            // and log it as refused, and the scope closes this socket before the next measurement.
            TcpHost second(port);
            QVERIFY(second.ClosedByPeer(3000));
            QVERIFY(sondrix.WaitLog(QStringLiteral("tcp-refused ") +
                                    QString::fromStdString(second.Address())));
        }
        // Measured with a host connected but silent between requests.
        const double withHost = CorePercent(sondrix.process.processId(), 2000);
        QVERIFY2(withHost < 10, qPrintable(QString::number(withHost)));
        QVERIFY(QByteArray::fromStdString(host.Ask(Frame("@000C00"))).startsWith("@000C02"));
        host.Close();
        // The host closing its side must be noticed and logged under the same address.
        QVERIFY(sondrix.WaitLog(QStringLiteral("tcp-disconnected ") + address));

        QCOMPARE(sondrix.Terminate(), 0);
        // A TCP run saves a Sondrix.ini, and it records the listening port.
        QVERIFY(QFile(folder.FilePath(QStringLiteral("Sondrix.ini"))).open(QIODevice::ReadOnly));
        QVERIFY(folder.IniText().contains(QStringLiteral("TcpPort=") + number));
    }

    // Each row gives the arguments, the exit status, and a piece of text stdout and stderr must
    // each contain; an empty piece matches any output, so some rows repeat the same arguments to
    // check a second piece.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--headless"
                              << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "--port <N>"
                            << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Sondrix 2.1.0"
                                 << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 64 << ""
                                        << "Unknown option 'bogus'";
        QTest::newRow("usage with the error") << QStringList{"--bogus"} << 64 << ""
                                              << "--dir <DIR>";
        // Out-of-range and non-numeric ports share one message.
        QTest::newRow("port 0") << QStringList{"--port", "0"} << 64 << ""
                                << "1 to 255";
        QTest::newRow("port 256") << QStringList{"--port", "256"} << 64 << ""
                                  << "1 to 255";
        QTest::newRow("port not a number") << QStringList{"--port", "x"} << 64 << ""
                                           << "1 to 255";
        QTest::newRow("missing folder") << QStringList{"--dir", "/nonexistent/sondrix"} << 64 << ""
                                        << "No such folder";
        QTest::newRow("stray word") << QStringList{"COM1"} << 64 << ""
                                    << "Unexpected argument";
        QTest::newRow("tcp port 0") << QStringList{"--tcp", "0"} << 64 << ""
                                    << "[ADDR:]PORT";
        QTest::newRow("tcp port too high") << QStringList{"--tcp", "127.0.0.1:65536"} << 64 << ""
                                           << "1 to 65535";
        // A host name instead of an address is refused, and the message echoes the value given.
        QTest::newRow("tcp host name") << QStringList{"--tcp", "localhost:5020"} << 64 << ""
                                       << "localhost:5020";
        QTest::newRow("tcp empty address") << QStringList{"--tcp", ":5020"} << 64 << ""
                                           << "--tcp";
        QTest::newRow("tcp ipv6 without brackets") << QStringList{"--tcp", "::1:5020"} << 64 << ""
                                                   << "--tcp";
        QTest::newRow("tcp and port") << QStringList{"--port", "2", "--tcp", "5020"} << 64 << ""
                                      << "exclude each other";
        QTest::newRow("tcp in the help") << QStringList{"--help"} << 0 << "--tcp <[ADDR:]PORT>"
                                         << "";
        QTest::newRow("scenario in the help") << QStringList{"--help"} << 0 << "--scenario <FILE>"
                                              << "";
        QTest::newRow("scenario without a file") << QStringList{"--scenario"} << 64 << ""
                                                 << "Missing value after '--scenario'";
        // A folder without Sondrix.ini, or none at all, gives the defaults.
        QTest::newRow("setting of no file")
            << QStringList{"--dir", "/nonexistent/sondrix", "--print-setting", "AutoCycle"} << 0
            << "6000\n"
            << "";
        // Hoil is not a key --print-setting knows, and the complaint names it.
        QTest::newRow("unknown setting")
            << QStringList{"--dir", "/nonexistent/sondrix", "--print-setting", "Hoil"} << 64 << ""
            << "no key Hoil";
    }

    // start.sh asks the program for the port to make (tests/e2e/PortOfScriptTest.cpp); the value
    // is the one a run opens.
    void printSettingTellsWhatARunUses() {
        // The file holds ComPort=300 and ConvertTime=500, yet the expected printouts are 44 and
        // 2000, so the option reports what a run uses rather than the raw text; the comparison
        // afterwards shows the file is not rewritten.
        ProgramFolder folder;
        folder.WriteIni(
            QStringLiteral("[COM CONFIG]\nComPort=300\n[APP CONFIG]\nConvertTime=500\n"));
        for (const auto& [key, value] :
             {std::pair{"ComPort", "44\n"}, std::pair{"AutoCycle", "2000\n"}}) {
            QProcess sondrix;
            sondrix.start(Program, {QStringLiteral("--dir"), folder.Path(),
                                    QStringLiteral("--print-setting"), QString::fromLatin1(key)});
            // Each key runs its own short-lived process, which must exit 0 within 5 s.
            QVERIFY(sondrix.waitForFinished(5000));
            QCOMPARE(sondrix.exitCode(), 0);
            QCOMPARE(QString::fromUtf8(sondrix.readAllStandardOutput()),
                     QString::fromLatin1(value));
        }
        QCOMPARE(folder.IniText(),
                 QStringLiteral("[COM CONFIG]\nComPort=300\n[APP CONFIG]\nConvertTime=500\n"));
    }

    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess sondrix;
        sondrix.start(Program, args);
        QVERIFY(sondrix.waitForFinished(5000));
        QCOMPARE(sondrix.exitCode(), status);
        const QString printed = QString::fromUtf8(sondrix.readAllStandardOutput());
        const QString complained = QString::fromUtf8(sondrix.readAllStandardError());
        // Help goes to stdout; a mistake, with the usage, to stderr.
        QVERIFY(status == 0 ? complained.isEmpty() : printed.isEmpty());
        QVERIFY2(printed.contains(out), qPrintable(printed));
        QVERIFY2(complained.contains(err), qPrintable(complained));
    }

    void withoutADisplayItSaysSoAndRunsHeadless() {
        ProgramFolder folder;
        PtyHost host;
        QVERIFY(folder.MapPort(1, host.SlavePath()));
        QProcess sondrix;
        // Only the display variables are removed; unlike Headless, the plugin path is left alone
        // and --headless is not passed, so the program has to find out by itself that there is no
        // display.
        sondrix.setProcessEnvironment(WithoutDisplay());
        sondrix.start(Program, {QStringLiteral("--dir"), folder.Path()});
        QCOMPARE(host.ReadFrame(10000), Frame("@0083029100"));
        sondrix.terminate();
        QVERIFY(sondrix.waitForFinished(5000));
        // A plain start without a display still exits 0 on SIGTERM.
        QCOMPARE(sondrix.exitCode(), 0);
        const QString err = QString::fromUtf8(sondrix.readAllStandardError());
        QVERIFY2(err.startsWith(QStringLiteral("No display: Sondrix runs headless")),
                 qPrintable(err));
    }
};

// Only a QCoreApplication is made, so the test itself needs no display.
QTEST_GUILESS_MAIN(HeadlessTest)
#include "HeadlessTest.moc"
