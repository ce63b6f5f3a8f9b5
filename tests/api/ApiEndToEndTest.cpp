/*
 * Runs the built program as a child process in headless mode, with its control API on a loopback
 * port and, where a host is needed, a pseudo-terminal mapped as port 1 that answers frames. Each
 * test writes the program folder's ini, starts the process and waits for a marker in its standard
 * error before making any HTTP call. Results are checked two ways: through the API's JSON answers
 * and through the frames the host reads back. Each test that starts the program successfully ends
 * it with terminate and waits for it to finish.
 */
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include "HttpCall.h"
#include "ProgramFolder.h"
#include "PtyHost.h"
#include "monitor/FrameDescription.h"

using namespace model;
using namespace hostlink;
using namespace monitor;

// The headless program as a test script drives it: through --api on loopback, with a host on a
// pseudo-terminal reading what the script set.
class ApiEndToEndTest : public QObject {
    Q_OBJECT

    static quint16 FreePort() {
        // The probe closes on return, freeing the port for the program to bind; 0 when loopback
        // cannot be listened on, which each caller checks.
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }

    static void StartHeadless(QProcess& process, const QString& dir, const QStringList& extra) {
        // Display variables are removed so the child runs with no display to reach, as a headless
        // run must.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(
            QStringLiteral(SONDRIX_BINARY),
            QStringList{QStringLiteral("--headless"), QStringLiteral("--dir"), dir} + extra);
    }

    static bool WaitLog(QProcess& process, QString& log, const QString& text) {
        // The log is kept across calls, so text read during one wait is still found by the next;
        // the loop also ends early once the process has exited.
        QDeadlineTimer deadline(10000);
        while (!log.contains(text) && !deadline.hasExpired()) {
            process.waitForReadyRead(50);
            log += QString::fromUtf8(process.readAllStandardError());
            if (process.state() == QProcess::NotRunning) break;
        }
        return log.contains(text);
    }

    static bool WaitIdle(quint16 port) {
        // Polls every 50 ms for up to 15 s; a call that fails gives no "idle" and polling simply
        // goes on.
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            const HttpAnswer status = HttpCall(port, "GET", QStringLiteral("/api/v1/status"));
            if (status.Json().object().value(QStringLiteral("measurement")).toString() ==
                QLatin1String("idle"))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private slots:
    void aLevelSetThroughTheApiReachesTheHost() {
        ProgramFolder folder;
        PtyHost host;
        QVERIFY(folder.Valid() && host.Valid());
        folder.WriteIni(
            QStringLiteral("[APP CONFIG]\nConvertTime=1000\nAutoCycle=600000\n"
                           "[TANK1]\nHsens=30000\nHoil=15035\n"));
        QVERIFY(folder.MapPort(1, host.SlavePath()));
        const quint16 port = FreePort();
        QVERIFY(port != 0);

        QProcess process;
        QString log;
        StartHeadless(process, folder.Path(), {QStringLiteral("--api"), QString::number(port)});
        QVERIFY2(WaitLog(process, log, QStringLiteral("api-listening")), qPrintable(log));
        // The host must read this exact frame from the program within 5 s of its start.
        QCOMPARE(host.ReadFrame(5000), Frame("@0083029100"));
        QVERIFY(WaitIdle(port));

        const HttpAnswer patched =
            HttpCall(port, "PATCH", QStringLiteral("/api/v1/tanks/1"), R"({"level": 1234.5})");
        // The answer carries the new level back.
        QCOMPARE(patched.status, 200);
        QCOMPARE(patched.Json().object().value(QStringLiteral("level")).toDouble(), 1234.5);
        // The host reads the last measurement until the next one ends.
        QVERIFY(DescribeReply(host.Ask(Frame("@000400"))).find("1503.5") != std::string::npos);

        // 202: the measurement is only started here; waiting for idle lets it finish before the
        // host asks again.
        QCOMPARE(HttpCall(port, "POST", QStringLiteral("/api/v1/measurement")).status, 202);
        QVERIFY(WaitIdle(port));
        const std::string reply = host.Ask(Frame("@000400"));
        QVERIFY2(DescribeReply(reply).find("1234.5 мм") != std::string::npos, reply.c_str());

        // A fault set through the API is what the host sees next.
        QCOMPARE(HttpCall(port, "PUT", QStringLiteral("/api/v1/faults"), R"({"forcedBusy": true})")
                     .status,
                 200);
        // With forcedBusy on, the same request gets a different answer from the one it gets after
        // the faults are deleted.
        QCOMPARE(host.Ask(Frame("@000C00")), Frame("@000C028403"));
        QCOMPARE(HttpCall(port, "DELETE", QStringLiteral("/api/v1/faults")).status, 200);
        QCOMPARE(host.Ask(Frame("@000C00")), Frame("@000C020007"));

        // terminate sends SIGTERM, and the program is expected to end with code 0 on it.
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 0);
    }

    // Each row gives arguments the program must refuse: it exits with code 64 and names the reason
    // in standard error.
    void aRefusedStartSaysWhy_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("other address without token")
            << QStringList{QStringLiteral("--api"), QStringLiteral("0.0.0.0:8080")}
            << QStringLiteral("needs a token");
        QTest::newRow("not an address")
            << QStringList{QStringLiteral("--api"), QStringLiteral("localhost:x")}
            << QStringLiteral("--api takes [ADDR:]PORT");
        QTest::newRow("missing token file")
            << QStringList{QStringLiteral("--api"), QStringLiteral("8080"),
                           QStringLiteral("--api-token-file"), QStringLiteral("/nonexistent/t")}
            << QStringLiteral("api-refused the control API token");
    }

    void aRefusedStartSaysWhy() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        ProgramFolder folder;
        QProcess process;
        StartHeadless(process, folder.Path(), arguments);
        // A refused start ends on its own, so no API call or terminate is needed.
        QVERIFY(process.waitForFinished(10000));
        const QString log = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 64);
        QVERIFY2(log.contains(reason), qPrintable(log));
    }

    void theIniKeyStartsTheApi() {
        ProgramFolder folder;
        const quint16 port = FreePort();
        // No --api argument here: the Listen key alone must start the API.
        folder.WriteIni(QStringLiteral("[CONTROL API]\nListen=127.0.0.1:%1\n").arg(port));
        QProcess process;
        QString log;
        StartHeadless(process, folder.Path(), {});
        QVERIFY2(WaitLog(process, log, QStringLiteral("api-listening")), qPrintable(log));
        QCOMPARE(HttpCall(port, "GET", QStringLiteral("/api/v1/status")).status, 200);
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
        // The key stays as the operator set it.
        QVERIFY(folder.IniText().contains(QStringLiteral("Listen=127.0.0.1:%1").arg(port)));
    }

    // On a TCP line the status names the line, its address and its TCP port, not a COM port.
    void theStatusNamesATcpLine() {
        ProgramFolder folder;
        const quint16 api = FreePort();
        const quint16 line = FreePort();
        // Both probes are closed before the program starts, so the two calls may return the same
        // port; that case fails here rather than later.
        QVERIFY(api != 0 && line != 0 && api != line);
        QProcess process;
        QString log;
        StartHeadless(process, folder.Path(),
                      {QStringLiteral("--api"), QString::number(api), QStringLiteral("--tcp"),
                       QString::number(line)});
        // Both markers are looked for in one accumulated log, so the order the program prints them
        // in does not matter.
        QVERIFY2(WaitLog(process, log, QStringLiteral("tcp-listening")), qPrintable(log));
        QVERIFY2(WaitLog(process, log, QStringLiteral("api-listening")), qPrintable(log));
        const QJsonObject link = HttpCall(api, "GET", QStringLiteral("/api/v1/status"))
                                     .Json()
                                     .object()
                                     .value(QStringLiteral("link"))
                                     .toObject();
        QCOMPARE(link.value(QStringLiteral("line")).toString(), QStringLiteral("tcp"));
        QCOMPARE(link.value(QStringLiteral("port")).toInt(), int(line));
        QCOMPARE(link.value(QStringLiteral("address")).toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(link.value(QStringLiteral("open")).toBool());
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(ApiEndToEndTest)
#include "ApiEndToEndTest.moc"
