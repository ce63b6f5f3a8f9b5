/*
 * Drives a Station through a pseudo-terminal host to check three things about tank processes set
 * through Processes(). A process changes only the tank it is set on, the host's replies change
 * only after the next measurement ends, and saved process settings come back stopped after a
 * restart. Prepare builds a fresh folder and host, writes the INI and maps port 1 to the pty, then
 * calls StartStation, which must see the start-up frame within three seconds. cleanup destroys the
 * station before the state it was built on, then the host and folder.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "ProgramFolder.h"
#include "PtyHost.h"
#include "station/Station.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

// Processes in the running station, over a pseudo-terminal: the host sees what they move at the
// next measurement, exactly as an operator's edit; their settings come back after a restart,
// stopped.
class StationProcessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<PtyHost> host;
    std::unique_ptr<SystemState> state;
    std::unique_ptr<Station> station;

    void Prepare(const QString& ini) {
        folder = std::make_unique<ProgramFolder>();
        host = std::make_unique<PtyHost>();
        QVERIFY(folder->Valid());
        QVERIFY(host->Valid());
        folder->WriteIni(ini);
        // Port 1 is the station's default when no ComPort is configured, so mapping it to the
        // pty's slave path connects the station to this host.
        QVERIFY(folder->MapPort(1, host->SlavePath()));
        StartStation();
    }

    void StartStation() {
        state = std::make_unique<SystemState>();
        station = std::make_unique<Station>(*state, folder->Path(), NumberFormat{});
        station->Start();
        // The start-up frame is sent without being asked for; reading it here keeps it from
        // turning up as the answer to a later Ask.
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
    }

    // Ends the running measurement at once, as its timer would.
    void EndMeasurement() { station->HostDispatcher().Timer1Timer(); }

private slots:
    void cleanup() {
        station.reset();
        state.reset();
        host.reset();
        folder.reset();
    }

    void theHostSeesAMovedLevelAtTheNextMeasurement() {
        Prepare(QStringLiteral("[TANK1]\nHsens=30000\nHoil=15035\n"));
        // The start-up measurement is ended first, so the host's replies reflect the configured
        // level before any process runs.
        EndMeasurement();
        const std::string before = Frame("@00040405DF0500");  // 1503.5 mm
        QCOMPARE(host->Ask(Frame("@000400")), before);
        QVERIFY(!station->Processes().AnyRunning());

        QSignalSpy tanks(station.get(), &Station::tanksChanged);
        QSignalSpy processes(station.get(), &Station::processesChanged);
        TankProcess fill;
        fill.product = {true, 0.0, 6000.0, 1600.0};  // 100 mm/s up to 1600.0 mm
        station->Processes().Set(0, fill);
        QCOMPARE(processes.size(), 1);
        // The process advances only while events are processed, so QTRY keeps the event loop
        // turning until it has stopped at its target.
        QTRY_VERIFY_WITH_TIMEOUT(!station->Processes().AnyRunning(), 5000);
        // Hoil is held in tenths of a millimetre: 15035 was 1503.5 mm, and the 1600.0 mm target is
        // stored as 16000.
        QCOMPARE(state->Tanks[0].Hoil, 16000u);
        // The views were told of the level moving and of the process ending: there are at least
        // two tank changes, and at least one processes signal beyond the one from Set.
        QVERIFY(tanks.size() >= 2);
        QVERIFY(processes.size() >= 2);

        // Not before the measurement: the host reads the measured snapshot.
        QCOMPARE(host->Ask(Frame("@000400")), before);
        EndMeasurement();
        // Only after the next measurement does the host's level reply carry the moved level.
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040406400000"));
    }

    void aRunningProcessChangesNothingElseOnTheWire() {
        Prepare(QStringLiteral("[TANK1]\nHsens=30000\nHoil=15035\nT=150\nP=8000\n"));
        EndMeasurement();
        // These replies are taken after the first measurement, as the baseline that the water
        // process must leave unchanged.
        const std::string temperature = host->Ask(Frame("@000600"));
        const std::string density = host->Ask(Frame("@000800"));
        TankProcess water;
        water.water = {true, 360000.0, 50.0};  // 100 mm/s up to 50.0 mm
        station->Processes().Set(0, water);
        QTRY_VERIFY_WITH_TIMEOUT(!station->Processes().AnyRunning(), 10000);
        EndMeasurement();
        // The water reply now follows the process, while the level reply still gives the same
        // frame as before the process.
        QCOMPARE(host->Ask(Frame("@000500")), Frame("@00050400320000"));
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040405DF0500"));
        QCOMPARE(host->Ask(Frame("@000600")), temperature);
        QCOMPARE(host->Ask(Frame("@000800")), density);
    }

    void settingsSurviveARestartStopped() {
        // TANK3 in the INI is index 2 in both Processes and SystemState.
        Prepare(QStringLiteral("[TANK3]\nHsens=30000\nHoil=10000\n"));
        TankProcess fill;
        fill.product = {true, 0.0, 1.0, 2000.0};
        fill.noise = {0.5, 0.0, 12345};
        station->Processes().Set(2, fill);
        // The settings must be saved here, because the restart below reads them only from the
        // folder.
        QVERIFY(station->Save().Ok());
        // The station goes before the state it was built on; StartStation then builds both anew on
        // the same folder and pty host, and it expects the start-up frame again.
        station.reset();
        state.reset();

        StartStation();
        // The loaded settings equal the saved ones with the process stopped, so the level stays at
        // the configured 10000.
        QCOMPARE(station->Processes().Get(2), fill.Stopped());
        QVERIFY(!station->Processes().AnyRunning());
        QCOMPARE(state->Tanks[2].Hoil, 10000u);
    }
};

QTEST_GUILESS_MAIN(StationProcessTest)
#include "StationProcessTest.moc"
