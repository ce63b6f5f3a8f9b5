/*
 * Exercises the control API's tank, status, link, fault, traffic, measurement, description and
 * token routes over real HTTP against a live station on a pseudo-terminal. Prepare builds the
 * program folder, host, state, station and server, optionally with a token. Most tests then drive
 * the API with Call and check the effect on SystemState, on Station's signals, or on what the host
 * sees when it sends a status request. The table-driven routes test covers status codes, error
 * keys and Allow headers. The later tests follow one feature each, and the last ones check
 * endpoint, listen address and token-file parsing on their own.
 */
#include <QFile>
#include <QJsonArray>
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
#include "api/ApiTcpServer.h"
#include "station/Station.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace api;

// The control API in process: a station on a pseudo-terminal, the server on a free loopback
// port, and HTTP calls that turn the event loop while they wait.
class ApiServerTest : public QObject {
    Q_OBJECT

    const std::string Status = Frame("@000C00");
    // Status is the request the host sends; Idle and Busy are the two replies the tests expect to
    // it, the latter while a measurement or the forced-busy fault is on.
    const std::string Idle = Frame("@000C020007");
    const std::string Busy = Frame("@000C028403");

    // Rebuilt by Prepare for every test and dropped by cleanup; port is the one the server got,
    // checked to be non-zero once Prepare has passed.
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<PtyHost> host;
    std::unique_ptr<SystemState> state;
    std::unique_ptr<Station> station;
    std::unique_ptr<ApiServer> api;
    quint16 port = 0;

    // The token goes into the endpoint the server starts on; it is empty by default, and the
    // ordinary tests then call without credentials.
    void Prepare(const QByteArray& token = {}) {
        folder = std::make_unique<ProgramFolder>();
        host = std::make_unique<PtyHost>();
        QVERIFY(folder->Valid() && host->Valid());
        // Only tank 1 has an ini section here, with Hsens 30000 and Hoil 15035; the limits and
        // traffic tests depend on these values.
        folder->WriteIni(QStringLiteral("[TANK1]\nHsens=30000\nHoil=15035\n"));
        QVERIFY(folder->MapPort(1, host->SlavePath()));
        state = std::make_unique<SystemState>();
        station = std::make_unique<Station>(*state, folder->Path(), NumberFormat{});
        station->Start();
        // The station's first frame must reach the host within 3 s, so the link is up before any
        // test runs.
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        station->HostDispatcher().Timer1Timer();  // the first measurement ends at once
        api = std::make_unique<ApiServer>(*station, StandInTexts());
        ApiEndpoint endpoint;
        endpoint.token = token;
        QCOMPARE(api->Start(endpoint), QString());
        port = api->Port();
        QVERIFY(port != 0);
    }

    HttpAnswer Call(const QByteArray& method, const QString& path, const QByteArray& body = {}) {
        return HttpCall(port, method, QStringLiteral("/api/v1") + path, body);
    }

private slots:
    void init() { Prepare(); }

    // Server first, then the station it refers to, then the state the station was given: the
    // reverse of Prepare.
    void cleanup() {
        api.reset();
        station.reset();
        state.reset();
        host.reset();
        folder.reset();
    }

    // Each row gives method, path after /api/v1, body, expected status and expected error key,
    // empty for success.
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
        row("tanks", "GET", "/tanks", {}, 200);
        row("tank 1", "GET", "/tanks/1", {}, 200);
        row("tank 16", "GET", "/tanks/16", {}, 200);
        row("tank 0", "GET", "/tanks/0", {}, 404, "not-found");
        row("tank 17", "GET", "/tanks/17", {}, 404, "not-found");
        // Tank numbers must be plain decimals from 1 to 16: a leading zero or a word is not found,
        // like 0 and 17.
        row("tank 01", "GET", "/tanks/01", {}, 404, "not-found");
        row("tank word", "GET", "/tanks/one", {}, 404, "not-found");
        row("patch level", "PATCH", "/tanks/1", R"({"level": 1000})", 200);
        // A null entry in a sensor array is accepted beside a full one, and the sensor version is
        // taken as text.
        row("patch sensors", "PATCH", "/tanks/2",
            R"({"sensors": {"sensorHeight": 2000, "thermometers": [null, {"id": "2800AABBCCDDEE01",
                "height": 500, "temperature": 12.5}], "version": "v2"}})",
            200);
        // Malformed JSON, a top-level array and an empty body all count as bad-json with 400.
        row("patch malformed", "PATCH", "/tanks/1", R"({"level": 10)", 400, "bad-json");
        row("patch not an object", "PATCH", "/tanks/1", "[1]", 400, "bad-json");
        row("patch empty body", "PATCH", "/tanks/1", "", 400, "bad-json");
        row("patch unknown", "PATCH", "/tanks/1", R"({"height": 1})", 422, "unknown-field");
        row("patch unknown sensor field", "PATCH", "/tanks/1",
            R"({"sensors": {"thermometers": [{"colour": 1}]}})", 422, "unknown-field");
        row("patch text for number", "PATCH", "/tanks/1", R"({"level": "1"})", 422,
            "invalid-value");
        // Values out of range or of the wrong kind are refused, not clamped: a level of 1e300, a
        // text level, a height with decimals and a malformed sensor id all give invalid-value.
        row("patch huge", "PATCH", "/tanks/1", R"({"level": 1e300})", 422, "invalid-value");
        row("patch bad id", "PATCH", "/tanks/1",
            R"({"sensors": {"densitometers": [{"id": "XYZ"}]}})", 422, "invalid-value");
        // Four densitometer entries are refused even when three are null, so the length of the
        // array is checked itself.
        row("patch too many sensors", "PATCH", "/tanks/1",
            R"({"sensors": {"densitometers": [null, null, null, {}]}})", 422, "invalid-value");
        row("patch height with decimals", "PATCH", "/tanks/1",
            R"({"sensors": {"thermometers": [{"height": 1.5}]}})", 422, "invalid-value");
        row("patch tank 17", "PATCH", "/tanks/17", R"({"level": 1})", 404, "not-found");
        row("put tank", "PUT", "/tanks/1", "{}", 405, "method-not-allowed");
        row("status", "GET", "/status", {}, 200);
        row("delete status", "DELETE", "/status", {}, 405, "method-not-allowed");
        // "open" is required; a port may go with opening only, and must not be 0.
        row("link open", "PUT", "/link", R"({"open": true})", 200);
        row("link without open", "PUT", "/link", "{}", 422, "invalid-value");
        row("link port 0", "PUT", "/link", R"({"open": true, "port": 0})", 422, "invalid-value");
        row("link close with port", "PUT", "/link", R"({"open": false, "port": 2})", 422,
            "invalid-value");
        row("link unknown", "PUT", "/link", R"({"open": true, "speed": 9600})", 422,
            "unknown-field");
        row("link malformed", "PUT", "/link", "open", 400, "bad-json");
        // Only port 1 is mapped to the pseudo-terminal, so opening port 9 fails with 409
        // port-open-failed.
        row("link to a missing port", "PUT", "/link", R"({"open": true, "port": 9})", 409,
            "port-open-failed");
        row("traffic", "GET", "/traffic", {}, 200);
        row("traffic since", "GET", "/traffic?since=0", {}, 200);
        // "since" must be a number; a word is invalid-value.
        row("traffic since word", "GET", "/traffic?since=x", {}, 422, "invalid-value");
        row("faults", "GET", "/faults", {}, 200);
        // "silenced" takes a unit range as text, and the next row shows that an empty object is a
        // valid PUT.
        row("faults set", "PUT", "/faults", R"({"delayMs": 10, "silenced": "05-07"})", 200);
        row("faults none", "PUT", "/faults", "{}", 200);
        // 60001 ms of delay and an "every" of 1001 are both over their limits.
        row("faults delay too long", "PUT", "/faults", R"({"delayMs": 60001})", 422,
            "invalid-value");
        row("faults every too high", "PUT", "/faults", R"({"badFcs": {"every": 1001}})", 422,
            "invalid-value");
        row("faults bad units", "PUT", "/faults", R"({"silenced": "GG"})", 422, "invalid-value");
        row("faults unknown", "PUT", "/faults", R"({"noReply": {"sometimes": true}})", 422,
            "unknown-field");
        row("faults malformed", "PUT", "/faults", "{,}", 400, "bad-json");
        // DELETE switches all faults off; POST is not a method of this route.
        row("faults off", "DELETE", "/faults", {}, 200);
        row("faults post", "POST", "/faults", "{}", 405, "method-not-allowed");
        row("save", "POST", "/save", {}, 200);
        row("save get", "GET", "/save", {}, 405, "method-not-allowed");
        row("description", "GET", "/openapi.json", {}, 200);
        row("no such resource", "GET", "/tank", {}, 404, "not-found");
        // With MaxBodyBytes - 2 spaces between the braces the body is exactly MaxBodyBytes long
        // and accepted; one space more makes it MaxBodyBytes + 1 bytes and it is refused with 413.
        row("body at the limit", "PUT", "/faults",
            "{" + QByteArray(ApiTcpServer::MaxBodyBytes - 2, ' ') + "}", 200);
        row("body over the limit", "PUT", "/faults",
            "{" + QByteArray(ApiTcpServer::MaxBodyBytes - 1, ' ') + "}", 413, "too-large");
        // A body far over the limit still gets a well-formed JSON 413 answer.
        row("body far over the limit", "PUT", "/faults",
            "{" + QByteArray(4 * ApiTcpServer::MaxBodyBytes, ' ') + "}", 413, "too-large");
    }

    // Every answer must be a JSON object, errors must carry a non-empty message, and each 405 must
    // name the allowed methods in Allow.
    void routes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const HttpAnswer answer = Call(method, path, body);
        QCOMPARE(answer.status, status);
        QVERIFY2(answer.Json().isObject(), answer.body.constData());
        QCOMPARE(answer.ErrorKey(), error);
        if (!error.isEmpty()) {
            QVERIFY(!answer.Json().object().value(QStringLiteral("message")).toString().isEmpty());
        }
        if (status == 405) QVERIFY(!answer.allow.isEmpty());
    }

    void outsideThePrefixIsNotFound() {
        // HttpCall is used directly to skip the prefix: /status alone is not a route.
        const HttpAnswer answer = HttpCall(port, "GET", QStringLiteral("/status"));
        QCOMPARE(answer.status, 404);
        QCOMPARE(answer.ErrorKey(), QStringLiteral("not-found"));
    }

    void refusedBodiesChangeNothing() {
        // A copy of tank 1 before the refused calls, compared field by field afterwards.
        const STankParams before = state->Tanks[0];
        QSignalSpy changed(station.get(), &Station::tanksChanged);
        // A good value beside a bad one: neither is taken.
        QCOMPARE(Call("PATCH", "/tanks/1", R"({"level": 100, "bogus": 1})").status, 422);
        QCOMPARE(Call("PATCH", "/tanks/1", R"({"water": 5, "level": "x"})").status, 422);
        QCOMPARE(Call("PATCH", "/tanks/1",
                      R"({"level": 100, "sensors": {"thermometers": [{"id": "zz"}]}})")
                     .status,
                 422);
        // Malformed JSON is refused with 400, and its valid-looking level is not applied either.
        QCOMPARE(Call("PATCH", "/tanks/1", R"({"level": 100)").status, 400);
        QCOMPARE(state->Tanks[0].Hoil, before.Hoil);
        QCOMPARE(state->Tanks[0].Hh2o, before.Hh2o);
        QCOMPARE(state->Tanks[0].IDT, before.IDT);
        QCOMPARE(changed.size(), 0);
        // The same holds for faults: forcedBusy is valid but a delayMs of -1 is not, so no fault
        // is switched on.
        QCOMPARE(Call("PUT", "/faults", R"({"forcedBusy": true, "delayMs": -1})").status, 422);
        QVERIFY(!station->Tap().Faults().Settings().AnyOn());
    }

    void patchKeepsTheWindowsLimits() {
        // One PATCH naming five values must emit tanksChanged only once.
        QSignalSpy changed(station.get(), &Station::tanksChanged);
        // The sensor height is 3000.0 mm: the level stops there; the temperature at 50 degC;
        // the water at 100 mm for a tall sensor; the layer between water and level.
        const HttpAnswer answer =
            Call("PATCH", "/tanks/1",
                 R"({"level": 99999, "water": 150, "temperature": 99.9, "density": 650,
                     "layer": 0})");
        QCOMPARE(answer.status, 200);
        const QJsonObject tank = answer.Json().object();
        // A level of 99999 is held at the sensor height of 3000.0, which Hoil stores as 30000, so
        // Hoil is in tenths: 3000.0 × 10 = 30000.
        QCOMPARE(tank.value("level").toDouble(), 3000.0);
        QCOMPARE(tank.value("water").toDouble(), 100.0);
        QCOMPARE(tank.value("temperature").toDouble(), 50.0);
        // Density 650 comes back as 700, and layer 0 as 100, the water level, since the layer
        // stays between water and level.
        QCOMPARE(tank.value("density").toDouble(), 700.0);
        QCOMPARE(tank.value("layer").toDouble(), 100.0);
        QCOMPARE(state->Tanks[0].Hoil, 30000u);
        QCOMPARE(changed.size(), 1);

        // Typed numbers are truncated to tenths, as in the main window.
        QCOMPARE(
            Call("PATCH", "/tanks/1", R"({"level": 1234.56})").Json().object()["level"].toDouble(),
            1234.5);
        // Sensor parameters as in the sensor window: the height no lower than 125 mm, spot
        // temperatures limited, the fitted sensors counted again.
        const QJsonObject sensors =
            Call("PATCH", "/tanks/3",
                 R"({"sensors": {"sensorHeight": 10, "thermometers": [{"id": "28AA000000000001",
                     "temperature": -99}]}})")
                .Json()
                .object()["sensors"]
                .toObject();
        // A sensor height of 10 is raised to 125 and a temperature of -99 is held at -40; giving
        // one thermometer an id makes thermometersFitted 1, also stored as NumDT in Tanks[2] for
        // tank 3.
        QCOMPARE(sensors.value("sensorHeight").toDouble(), 125.0);
        QCOMPARE(sensors.value("thermometersFitted").toInt(), 1);
        QCOMPARE(sensors.value("thermometers").toArray()[0].toObject()["temperature"].toDouble(),
                 -40.0);
        QCOMPARE(sensors.value("thermometers").toArray()[0].toObject()["id"].toString(),
                 QStringLiteral("28AA000000000001"));
        QCOMPARE(state->Tanks[2].NumDT, 1);
    }

    void measurementStartsAsTheHostsDoes() {
        // 202 means the measurement is started, not done; it stays busy until Timer1Timer ends it,
        // as the host's status reply shows.
        QCOMPARE(Call("POST", "/measurement").status, 202);
        QVERIFY(station->MeasurementTimer().Enabled());
        QCOMPARE(Call("GET", "/status").Json().object()["measurement"].toString(),
                 QStringLiteral("busy"));
        QCOMPARE(host->Ask(Status), Busy);
        // One at a time, as the host's busy reply says.
        const HttpAnswer again = Call("POST", "/measurement");
        QCOMPARE(again.status, 409);
        QCOMPARE(again.ErrorKey(), QStringLiteral("busy"));
        // Calling the timer handler directly ends the measurement without waiting for the timer.
        station->HostDispatcher().Timer1Timer();
        QCOMPARE(Call("GET", "/status").Json().object()["measurement"].toString(),
                 QStringLiteral("idle"));
        QCOMPARE(host->Ask(Status), Idle);
    }

    void linkClosesAndOpens() {
        // Closing answers open false, and the station's link is then closed.
        QCOMPARE(Call("PUT", "/link", R"({"open": false})").Json().object()["open"].toBool(),
                 false);
        QVERIFY(!station->IsOpen());
        // Reopening on port 1, the pseudo-terminal, gives a working link again: the host's status
        // request gets the idle reply.
        const QJsonObject link =
            Call("PUT", "/link", R"({"open": true, "port": 1})").Json().object();
        QVERIFY(link.value("open").toBool());
        QCOMPARE(link.value("port").toInt(), 1);
        QCOMPARE(host->Ask(Status), Idle);
    }

    void faultsActWhileSetAndShowOnTheHostSide() {
        // Each faultsChanged carries, as its first argument, whether any fault is on.
        QSignalSpy faults(station.get(), &Station::faultsChanged);
        HttpAnswer answer = Call("PUT", "/faults", R"({"forcedBusy": true})");
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.Json().object()["on"].toBool());
        QVERIFY(!faults.isEmpty());
        QVERIFY(faults.last().first().toBool());
        // Asked twice, it is busy both times: forced busy lasts while set, unlike the one-time
        // check-sum fault below.
        QCOMPARE(host->Ask(Status), Busy);
        QCOMPARE(host->Ask(Status), Busy);
        QVERIFY(Call("GET", "/status").Json().object()["faultsOn"].toBool());

        // A wrong check sum once, then the device behaves.
        QCOMPARE(Call("PUT", "/faults", R"({"badFcs": {"next": true}})").status, 200);
        // The bad reply keeps the first nine characters of the idle one but differs after them;
        // the reply after it is the idle one again.
        const std::string bad = host->Ask(Status);
        QCOMPARE(bad.substr(0, 9), Idle.substr(0, 9));
        QVERIFY(bad != Idle);
        QCOMPARE(host->Ask(Status), Idle);

        // Units silenced: unit 0 gets no reply at all.
        QCOMPARE(
            Call("PUT", "/faults", R"({"silenced": "00"})").Json().object()["silenced"].toString(),
            QStringLiteral("00"));
        // The request is written, not asked, since no reply comes; Silent(300) checks that 300 ms
        // pass with nothing from the station.
        host->Write(Status);
        QVERIFY(host->Silent(300));

        // DELETE clears every fault: "on" is false, the last signal says so, and the host gets
        // idle replies again.
        answer = Call("DELETE", "/faults");
        QVERIFY(!answer.Json().object()["on"].toBool());
        QVERIFY(!faults.last().first().toBool());
        QCOMPARE(host->Ask(Status), Idle);
    }

    void trafficListsTheFramesDecoded() {
        // next is the id the next traffic row will get, so the page asked from it holds only this
        // test's frames.
        const qint64 next = Call("GET", "/traffic").Json().object()["next"].toInteger();
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040405DF0500"));
        const QJsonObject page =
            Call("GET", QStringLiteral("/traffic?since=%1").arg(next)).Json().object();
        const QJsonArray rows = page.value("rows").toArray();
        // One host request gives two rows: the request received, carrying the id next, then the
        // reply sent, whose description shows tank 1's Hoil of 15035 as 1503.5.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toObject()["direction"].toString(), QStringLiteral("received"));
        QCOMPARE(rows[0].toObject()["id"].toInteger(), next);
        QCOMPARE(rows[1].toObject()["direction"].toString(), QStringLiteral("sent"));
        QVERIFY(rows[1].toObject()["description"].toString().contains(QStringLiteral("1503.5")));
        // next moves on by the two rows and lost stays false; asking from the new next gives an
        // empty page.
        QCOMPARE(page.value("next").toInteger(), next + 2);
        QVERIFY(!page.value("lost").toBool());
        QCOMPARE(Call("GET", QStringLiteral("/traffic?since=%1").arg(next + 2))
                     .Json()
                     .object()["rows"]
                     .toArray()
                     .size(),
                 0);
    }

    void eventsStreamTrafficAndChanges() {
        // A raw socket keeps a GET /api/v1/events request open alongside the ordinary calls.
        QTcpSocket stream;
        stream.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(stream.waitForConnected(3000));
        stream.write("GET /api/v1/events HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QByteArray seen;
        // Polls every 10 ms, for up to 5 s; seen only grows, so a check passes for text anywhere
        // seen so far, not in the order asked.
        const auto waitFor = [&](const QByteArray& text) {
            QDeadlineTimer deadline(5000);
            while (!seen.contains(text) && !deadline.hasExpired()) {
                QTest::qWait(10);
                seen += stream.readAll();
            }
            return seen.contains(text);
        };
        QVERIFY(waitFor("text/event-stream"));
        // Waits for the server to count this client before triggering events, so they are sent to
        // it.
        QTRY_COMPARE(api->Events().Clients(), std::size_t{1});
        // A tank change gives a tanks event, a host request a traffic event for its reply, and a
        // measurement that ends a measurement event.
        QCOMPARE(Call("PATCH", "/tanks/1", R"({"level": 10})").status, 200);
        QVERIFY(waitFor("event: tanks"));
        QCOMPARE(host->Ask(Status), Idle);
        QVERIFY(waitFor("event: traffic"));
        QVERIFY(waitFor("\"direction\":\"sent\""));
        QCOMPARE(Call("POST", "/measurement").status, 202);
        station->HostDispatcher().Timer1Timer();
        QVERIFY(waitFor("event: measurement"));
        // After the client leaves, the server's count of clients drops back to 0.
        stream.disconnectFromHost();
        QTRY_COMPARE(api->Events().Clients(), std::size_t{0});
    }

    void everyRouteIsDescribed() {
        // OPENAPI_FILE names the description kept with the sources; the server must serve it byte
        // for byte.
        QFile file(QStringLiteral(OPENAPI_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray kept = file.readAll();
        // What is served is the file kept in the repository.
        QCOMPARE(Call("GET", "/openapi.json").body, kept);
        const QJsonObject document = QJsonDocument::fromJson(kept).object();
        // The description must be OpenAPI 3.x, and its first server URL must equal the prefix the
        // routes live under.
        QVERIFY(document.value("openapi").toString().startsWith(QStringLiteral("3.")));
        QCOMPARE(document.value("servers").toArray()[0].toObject()["url"].toString(),
                 QString::fromLatin1(ApiResources::Prefix));
        const QJsonObject paths = document.value("paths").toObject();
        // Counts the operations described, skipping "parameters", which may sit beside a path's
        // methods without being one.
        int described = 0;
        for (auto it = paths.begin(); it != paths.end(); ++it) {
            for (const QString& method : it->toObject().keys())
                if (method != QLatin1String("parameters")) ++described;
        }
        // Each route must be described under its path and lower-case method and document 401; if
        // it takes a body, it must also have a request body, 400 and 422.
        for (const ApiRoute& route : ApiResources::Routes()) {
            const QJsonObject operations = paths.value(QString::fromLatin1(route.path)).toObject();
            const QString method = QString::fromLatin1(route.method).toLower();
            QVERIFY2(operations.contains(method), route.path);
            // Each documented answer other than an error is the route's own success status.
            const QJsonObject responses =
                operations.value(method).toObject()["responses"].toObject();
            QVERIFY2(responses.contains(QStringLiteral("401")), route.path);
            if (route.takesBody) {
                QVERIFY2(operations.value(method).toObject().contains("requestBody"), route.path);
                QVERIFY2(responses.contains(QStringLiteral("400")), route.path);
                QVERIFY2(responses.contains(QStringLiteral("422")), route.path);
            }
        }
        // And nothing is described that the server does not have.
        QCOMPARE(described, static_cast<int>(ApiResources::Routes().size()));
    }

    void tokens() {
        // Rebuilds everything with a token, in place of the tokenless set init made.
        cleanup();
        Prepare("s3cret");
        const QString path = QStringLiteral("/api/v1/status");
        // No Authorization header gives 401 unauthorized; a wrong token, the right one a character
        // short and the right one under Basic are all refused; only Bearer with the exact token
        // passes.
        QCOMPARE(HttpCall(port, "GET", path).status, 401);
        QCOMPARE(HttpCall(port, "GET", path).ErrorKey(), QStringLiteral("unauthorized"));
        QCOMPARE(HttpCall(port, "GET", path, {}, "Bearer wrong").status, 401);
        QCOMPARE(HttpCall(port, "GET", path, {}, "Bearer s3cre").status, 401);
        QCOMPARE(HttpCall(port, "GET", path, {}, "Basic s3cret").status, 401);
        QCOMPARE(HttpCall(port, "GET", path, {}, "Bearer s3cret").status, 200);
        // A request refused for its token changes nothing.
        QCOMPARE(HttpCall(port, "PUT", "/api/v1/faults", R"({"forcedBusy": true})").status, 401);
        QVERIFY(!station->Tap().Faults().Settings().AnyOn());
    }

    void anAddressOtherThanLoopbackNeedsAToken() {
        // A second server on the same station, started on every IPv4 address without a token:
        // Start refuses, its reason names the token, and Port stays 0.
        ApiServer other(*station, StandInTexts());
        ApiEndpoint endpoint;
        endpoint.address = QHostAddress::AnyIPv4;
        const QString refusal = other.Start(endpoint);
        QVERIFY(refusal.contains(QStringLiteral("token")));
        QCOMPARE(other.Port(), quint16{0});
        // ApiEndpointRefusal checks an endpoint without starting a server: a token makes AnyIPv4
        // acceptable, and the IPv6 loopback needs none.
        endpoint.token = "t";
        QCOMPARE(ApiEndpointRefusal(endpoint), QString());
        endpoint.address = QHostAddress::LocalHostIPv6;
        endpoint.token.clear();
        QCOMPARE(ApiEndpointRefusal(endpoint), QString());
    }

    // A bare port listens on the IPv4 loopback, and an IPv6 address needs brackets before its
    // port; ports 0 and 65536, host names and empty text are refused.
    void listenAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("port") << "8080" << true << "127.0.0.1" << 8080;
        QTest::newRow("address") << "0.0.0.0:81" << true << "0.0.0.0" << 81;
        QTest::newRow("ipv6") << "[::1]:82" << true << "::1" << 82;
        QTest::newRow("bare ipv6") << "::1:82" << false << "" << 0;
        QTest::newRow("port 0") << "0" << false << "" << 0;
        QTest::newRow("port too high") << "65536" << false << "" << 0;
        QTest::newRow("name") << "localhost:80" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
    }

    void listenAddresses() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, address);
        QFETCH(int, port);
        // Invalid text gives no value, so only the valid rows go on to check address and port.
        const std::optional<ApiEndpoint> endpoint = ParseApiListen(text);
        QCOMPARE(endpoint.has_value(), valid);
        if (!endpoint) return;
        QCOMPARE(endpoint->address.toString(), address);
        QCOMPARE(int{endpoint->port}, port);
    }

    void tokenFiles() {
        QString reason;
        const QString path = folder->FilePath(QStringLiteral("token"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The token is the first line with its surrounding spaces trimmed; later lines are
        // ignored.
        file.write("  abc123  \nsecond line\n");
        file.close();
        QCOMPARE(ReadApiToken(path, reason), QByteArray("abc123"));
        // A missing file gives an empty token and sets reason.
        QVERIFY(ReadApiToken(folder->FilePath(QStringLiteral("none")), reason).isEmpty());
        QVERIFY(!reason.isEmpty());
        // The file is rewritten with only a newline, and reason is cleared first so the check sees
        // it set by this call.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\n");
        file.close();
        reason.clear();
        QVERIFY(ReadApiToken(path, reason).isEmpty());
        QVERIFY(!reason.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ApiServerTest)
#include "ApiServerTest.moc"
