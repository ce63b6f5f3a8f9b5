/*
 * Exercises the control API's process and scenario routes over real HTTP against a live station.
 * Before each test, init builds a fresh program folder, pseudo-terminal host, system state,
 * station and API server. It then waits for the station's first frame on the link and records the
 * server's port; cleanup tears everything down in reverse. Calls go through Call, which adds the
 * /api/v1 prefix, or Object, which also parses the JSON answer. The table-driven routes test
 * checks status codes and error keys, and the other tests follow changes into Station::Processes,
 * the signals, the scenario state and the event stream.
 */
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include "HttpCall.h"
#include "ProgramFolder.h"
#include "PtyHost.h"
#include "StandInTexts.h"
#include "api/ApiServer.h"
#include "station/Station.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace api;

// The control API's routes for the tanks' processes and the scenario, in process: a station on
// a pseudo-terminal and the server on a free loopback port.
class ApiProcessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder;
    // Built anew in init and dropped in cleanup for every test, so nothing carries over between
    // tests; port holds the one the server got.
    std::unique_ptr<PtyHost> host;
    std::unique_ptr<SystemState> state;
    std::unique_ptr<Station> station;
    std::unique_ptr<ApiServer> api;
    quint16 port = 0;

    // Every route here lives under /api/v1, so callers pass only the part after it.
    HttpAnswer Call(const QByteArray& method, const QString& path, const QByteArray& body = {}) {
        return HttpCall(port, method, QStringLiteral("/api/v1") + path, body);
    }
    // For calls expected to succeed: a status other than 200 is logged with the body so a failing
    // comparison shows why, but the parsed object is still returned.
    QJsonObject Object(const QByteArray& method, const QString& path, const QByteArray& body = {}) {
        const HttpAnswer answer = Call(method, path, body);
        if (answer.status != 200) qWarning("%d %s", answer.status, answer.body.constData());
        return answer.Json().object();
    }
    // Writes the given JSON to scenario.json in the test's program folder and returns its full
    // path, for loading a scenario by path rather than inline.
    QString ScenarioFile(const QByteArray& json) {
        const QString path = folder->FilePath(QStringLiteral("scenario.json"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(json);
        return path;
    }

    // Builds the body PUT /scenario takes for a file; "start" is added only when asked for, so the
    // default body carries the path alone.
    static QByteArray PathBody(const QString& path, bool start = false) {
        QJsonObject body{{QStringLiteral("path"), path}};
        if (start) body.insert(QStringLiteral("start"), true);
        return QJsonDocument(body).toJson();
    }

private slots:
    // Only tank 2 gets an ini section, with its sensor height and level, and port 1 is mapped to
    // the pseudo-terminal so the station's link lands on the host side.
    void init() {
        folder = std::make_unique<ProgramFolder>();
        host = std::make_unique<PtyHost>();
        QVERIFY(folder->Valid() && host->Valid());
        folder->WriteIni(QStringLiteral("[TANK2]\nHsens=30000\nHoil=15035\n"));
        QVERIFY(folder->MapPort(1, host->SlavePath()));
        state = std::make_unique<SystemState>();
        station = std::make_unique<Station>(*state, folder->Path(), NumberFormat{});
        // The station must have sent its first frame to the host within 3 s before the server
        // starts, so every test begins with the link up.
        station->Start();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        api = std::make_unique<ApiServer>(*station, StandInTexts());
        // Start returns an empty string on success and a reason otherwise; the default endpoint
        // lets the server pick its port, read back next.
        QCOMPARE(api->Start(ApiEndpoint{}), QString());
        port = api->Port();
    }

    // Reverse order of creation: the server refers to the station and the station to the state, so
    // each goes before what it uses.
    void cleanup() {
        api.reset();
        station.reset();
        state.reset();
        host.reset();
        folder.reset();
    }

    // Each row gives method, path relative to /api/v1, body, expected status and expected error
    // key; an empty key means a success answer.
    void routes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* name, const char* method, const char* path,
                            const QByteArray& body, int status, const char* error = "") {
            QTest::newRow(name) << QByteArray(method) << QString::fromLatin1(path) << body << status
                                << QString::fromLatin1(error);
        };
        row("process", "GET", "/tanks/1/process", {}, 200);
        // Tanks are numbered 1 to 16, so 0 and 17 are not found rather than refused as invalid
        // values.
        row("process of tank 17", "GET", "/tanks/17/process", {}, 404, "not-found");
        row("delete process", "DELETE", "/tanks/1/process", {}, 405, "method-not-allowed");
        row("put process", "PUT", "/tanks/16/process", R"({"product": {"flowM3h": 60}})", 200);
        // An empty object is a valid whole process for PUT.
        row("put nothing", "PUT", "/tanks/1/process", "{}", 200);
        row("put malformed", "PUT", "/tanks/1/process", "{", 400, "bad-json");
        row("put unknown part", "PUT", "/tanks/1/process", R"({"pressure": {}})", 422,
            "unknown-field");
        row("put misspelt field", "PUT", "/tanks/1/process", R"({"water": {"rate": 1}})", 422,
            "unknown-field");
        // "stop" is a PATCH field only; PUT refuses it as unknown, while the PATCH row below takes
        // it.
        row("put stop", "PUT", "/tanks/1/process", R"({"stop": true})", 422, "unknown-field");
        row("put rate too high", "PUT", "/tanks/1/process", R"({"water": {"rateMmH": 1e9}})", 422,
            "invalid-value");
        row("put tank 0", "PUT", "/tanks/0/process", "{}", 404, "not-found");
        row("patch stop", "PATCH", "/tanks/1/process", R"({"stop": true})", 200);
        row("patch stop as text", "PATCH", "/tanks/1/process", R"({"stop": "yes"})", 422,
            "invalid-value");
        row("patch target as text", "PATCH", "/tanks/1/process",
            R"({"density": {"targetKgM3": "high"}})", 422, "invalid-value");
        row("scenario", "GET", "/scenario", {}, 200);
        // With no scenario loaded, start, pause and stop all answer 409 with no-scenario rather
        // than doing nothing.
        row("start without one", "POST", "/scenario/start", {}, 409, "no-scenario");
        row("pause without one", "POST", "/scenario/pause", {}, 409, "no-scenario");
        row("stop without one", "POST", "/scenario/stop", {}, 409, "no-scenario");
        row("get start", "GET", "/scenario/start", {}, 405, "method-not-allowed");
        row("delete scenario", "DELETE", "/scenario", {}, 405, "method-not-allowed");
        row("load inline", "PUT", "/scenario",
            R"({"scenario": {"steps": [{"at": 1000, "wait": true}]}})", 200);
        // PUT /scenario needs exactly one of "path" and "scenario": neither or both is
        // invalid-value, while a misspelt key is unknown-field.
        row("load nothing", "PUT", "/scenario", "{}", 422, "invalid-value");
        row("load both", "PUT", "/scenario", R"({"path": "a.json", "scenario": {}})", 422,
            "invalid-value");
        row("load unknown", "PUT", "/scenario", R"({"file": "a.json"})", 422, "unknown-field");
        row("load start as text", "PUT", "/scenario", R"({"path": "a.json", "start": 1})", 422,
            "invalid-value");
        // These bodies pass the field checks but the scenario itself is refused: an empty step
        // list, a missing file and a device file all give invalid-scenario.
        row("load a bad scenario", "PUT", "/scenario", R"({"scenario": {"steps": []}})", 422,
            "invalid-scenario");
        row("load a missing file", "PUT", "/scenario", R"({"path": "/nonexistent/s.json"})", 422,
            "invalid-scenario");
        row("load a device", "PUT", "/scenario", R"({"path": "/dev/zero"})", 422,
            "invalid-scenario");
        row("load malformed", "PUT", "/scenario", "scenario", 400, "bad-json");
    }

    // Beyond status and key, every answer, success or error, must be a JSON object, and every
    // error must carry a non-empty message.
    void routes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const HttpAnswer answer = Call(method, path, body);
        QVERIFY2(answer.status == status, answer.body.constData());
        QVERIFY2(answer.Json().isObject(), answer.body.constData());
        QCOMPARE(answer.ErrorKey(), error);
        if (!error.isEmpty())
            QVERIFY(!answer.Json().object().value(QStringLiteral("message")).toString().isEmpty());
    }

    // PUT sets the whole process, PATCH the parts it names; what GET shows can be PUT back.
    void processesAreSetAsTheWindowsSetThem() {
        // The spy counts processesChanged from the first PUT on, to show that one whole PUT emits
        // it once.
        QSignalSpy changed(station.get(), &Station::processesChanged);
        QJsonObject process = Object("PUT", "/tanks/2/process",
                                     R"({"product": {"flowM3h": 60, "targetMm": 2500},
                                         "noise": {"levelMm": 1, "seed": 7}})");
        // Naming flow and target in product switches it on; water, not named, is off, and
        // temperature shows a time constant of 600 s although the body left it out.
        QCOMPARE(process["product"].toObject()["on"].toBool(), true);
        QCOMPARE(process["product"].toObject()["targetMm"].toDouble(), 2500.0);
        QCOMPARE(process["water"].toObject()["on"].toBool(), false);
        QCOMPARE(process["temperature"].toObject()["timeConstantS"].toDouble(), 600.0);
        // The URL counts tanks from 1 and Processes() from 0, so tank 2 is Get(1); held is a
        // reference and so follows the later changes.
        const TankProcess& held = station->Processes().Get(1);
        QVERIFY(held.product.on);
        QCOMPARE(held.product.flowM3h, 60.0);
        QCOMPARE(held.noise.seed, 7u);
        QCOMPARE(changed.size(), 1);
        // GET shows exactly what the PUT answered.
        QCOMPARE(Object("GET", "/tanks/2/process"), process);

        // This PATCH touches only temperature: product stays on, and naming the target switches
        // temperature on.
        process = Object("PATCH", "/tanks/2/process", R"({"temperature": {"targetC": 30}})");
        QVERIFY(held.product.on);
        QVERIFY(held.temperature.on);
        QCOMPARE(held.temperature.targetC, 30.0);

        // Stopped, with the settings kept; PUT of what GET showed gives the same process back.
        process = Object("PATCH", "/tanks/2/process", R"({"stop": true})");
        QVERIFY(!held.AnyOn());
        QCOMPARE(held.product.flowM3h, 60.0);
        // A copy of the stopped process, to compare after the PUT of its shown form.
        const TankProcess before = held;
        const QByteArray shown = QJsonDocument(process).toJson();
        QCOMPARE(Object("PUT", "/tanks/2/process", shown), process);
        QCOMPARE(station->Processes().Get(1), before);
    }

    void aRefusedProcessChangesNothing() {
        // Sets water on tank 3 first, so the refused calls have a non-default process they could
        // spoil.
        Object("PUT", "/tanks/3/process", R"({"water": {"rateMmH": 5}})");
        const TankProcess before = station->Processes().Get(2);
        QSignalSpy changed(station.get(), &Station::processesChanged);
        // Each refused body mixes a valid part with an invalid or unknown one; the whole body is
        // refused, the process stays equal to before and no signal is sent.
        QCOMPARE(Call("PUT", "/tanks/3/process",
                      R"({"product": {"flowM3h": 1}, "water": {"rateMmH": "fast"}})")
                     .status,
                 422);
        QCOMPARE(Call("PATCH", "/tanks/3/process", R"({"stop": true, "bogus": {}})").status, 422);
        QCOMPARE(station->Processes().Get(2), before);
        QCOMPARE(changed.size(), 0);
    }

    void aScenarioIsLoadedStartedPausedAndStopped() {
        // The step at 0 sets tank 2's level to 1000 and the step at 1000 stops it; loading with
        // start runs the first step at once.
        const QString path = ScenarioFile(R"({"name": "Two", "steps": [
            {"at": 0, "tanks": [2], "set": {"level": 1000}},
            {"at": 1000, "tanks": [2], "stop": true}]})");
        QSignalSpy changed(station.get(), &Station::scenarioChanged);
        QJsonObject shown = Object("PUT", "/scenario", PathBody(path, true));
        QCOMPARE(shown["state"].toString(), QStringLiteral("running"));
        QCOMPARE(shown["name"].toString(), QStringLiteral("Two"));
        QCOMPARE(shown["path"].toString(), path);
        QCOMPARE(shown["steps"].toInt(), 2);
        // One of two steps is done right after the load with start: the step at 0 has run, as the
        // level read from GET /tanks/2 shows.
        QCOMPARE(shown["stepsDone"].toInt(), 1);
        QCOMPARE(shown["pass"].toInt(), 1);
        QCOMPARE(shown["durationMs"].toInt(), 1000000);
        // Load, start and the first step each change the scenario, so at least three signals are
        // expected, not an exact count.
        QVERIFY(changed.size() >= 3);
        QCOMPARE(Object("GET", "/tanks/2")["level"].toDouble(), 1000.0);

        QCOMPARE(Object("POST", "/scenario/pause")["state"].toString(), QStringLiteral("paused"));
        // Pausing an already paused scenario is accepted and leaves it paused.
        QCOMPARE(Object("POST", "/scenario/pause")["state"].toString(), QStringLiteral("paused"));
        QCOMPARE(Object("POST", "/scenario/start")["state"].toString(), QStringLiteral("running"));
        // Stop keeps the scenario loaded as ready, with progress and elapsed time back to 0;
        // pausing it then is 409 not-running, not no-scenario.
        shown = Object("POST", "/scenario/stop");
        QCOMPARE(shown["state"].toString(), QStringLiteral("ready"));
        QCOMPARE(shown["stepsDone"].toInt(), 0);
        QCOMPARE(shown["elapsedMs"].toInt(), 0);
        const HttpAnswer pause = Call("POST", "/scenario/pause");
        QCOMPARE(pause.status, 409);
        QCOMPARE(pause.ErrorKey(), QStringLiteral("not-running"));
    }

    // A bad scenario is refused with its step and field, and the one loaded stays as it was.
    void aBadScenarioLeavesTheLoadedOne() {
        // The kept scenario waits at its only step, so it stays running for the rest of the test.
        Object("PUT", "/scenario",
               R"({"scenario": {"name": "Kept", "steps": [{"at": 1000, "wait": true}]},
                   "start": true})");
        QSignalSpy changed(station.get(), &Station::scenarioChanged);
        // Step 2 names tank 0, outside 1 to 16; the message counts steps from 1 and names the
        // field with its index.
        const HttpAnswer refused =
            Call("PUT", "/scenario",
                 R"({"scenario": {"steps": [{"at": 0, "tanks": [1], "set": {"level": 5}},
                                            {"at": 1, "tanks": [0], "stop": true}]},
                     "start": true})");
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.Json().object()["message"].toString(),
                 QStringLiteral("step 2, field \"tanks[0]\": a tank number from 1 to 16 "
                                "expected, not 0"));
        // "at" is given as text; for a file the message is prefixed by the file's path.
        const QString path = ScenarioFile(R"({"steps": [{"at": "0"}]})");
        const HttpAnswer file = Call("PUT", "/scenario", PathBody(path));
        QCOMPARE(file.Json().object()["message"].toString(),
                 path + QStringLiteral(": step 1, field \"at\": a number from 0 to 10000000 "
                                       "expected, not text"));
        // Neither refusal emits scenarioChanged, and tank 1's level stays at 0, so the refused
        // scenario's first step, setting level 5, never ran.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(state->Tanks[0].Hoil, 0u);
        const QJsonObject shown = Object("GET", "/scenario");
        QCOMPARE(shown["name"].toString(), QStringLiteral("Kept"));
        QCOMPARE(shown["state"].toString(), QStringLiteral("running"));
        // The kept scenario was given inline, so it has no path.
        QVERIFY(shown["path"].isNull());
    }

    void eventsTellOfTheScenarioAndTheProcesses() {
        // A raw socket keeps a GET /api/v1/events request open alongside the ordinary calls.
        QTcpSocket stream;
        stream.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(stream.waitForConnected(3000));
        stream.write("GET /api/v1/events HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QByteArray seen;
        // Polls every 10 ms, for up to 5 s, adding what arrived to seen; since seen only grows,
        // each check finds text anywhere in the stream so far, not in the order asked.
        const auto waitFor = [&](const QByteArray& text) {
            QDeadlineTimer deadline(5000);
            while (!seen.contains(text) && !deadline.hasExpired()) {
                QTest::qWait(10);
                seen += stream.readAll();
            }
            return seen.contains(text);
        };
        QVERIFY(waitFor("text/event-stream"));
        // Waiting until the server counts this client makes sure the events triggered next are
        // sent to it.
        QTRY_COMPARE(api->Events().Clients(), std::size_t{1});
        // One step at 0 turns tank 4's water process on, so the scenario runs it and finishes at
        // once, giving a processes event, a scenario event and the finished state.
        Object("PUT", "/scenario",
               R"({"scenario": {"steps": [{"at": 0, "tanks": [4], "process": {"water": {}}}]},
                   "start": true})");
        QVERIFY(waitFor("event: processes"));
        QVERIFY(waitFor("event: scenario"));
        QVERIFY2(waitFor("\"state\":\"finished\""), seen.constData());
    }
};

QTEST_GUILESS_MAIN(ApiProcessTest)
#include "ApiProcessTest.moc"
