/*
 * Exercises a Station with no window over a pseudo-terminal host in a temporary program folder. It
 * covers the start-up frame, the replies before and after the first measurement, choosing, closing
 * and reopening ports, the link status its views are shown, table and save failures, and Stop.
 * Prepare writes an optional INI and by default maps port 1 to the pty, then builds the station.
 * Each test calls Start itself, so signal spies can be attached before anything is emitted.
 * cleanup destroys the station before the state it was built on, then the host and folder.
 */
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "ProgramFolder.h"
#include "PtyHost.h"
#include "serial/LinkStatus.h"
#include "station/Station.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

// The station without any window: start-up, the host's replies, the measurement cycle, the port
// operations and what it tells its views, over a pseudo-terminal in a temporary folder.
class StationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<PtyHost> host;
    std::unique_ptr<SystemState> state;
    std::unique_ptr<Station> station;

    void Prepare(const QString& ini = {}, bool mapPort = true) {
        folder = std::make_unique<ProgramFolder>();
        host = std::make_unique<PtyHost>();
        QVERIFY(folder->Valid());
        QVERIFY(host->Valid());
        if (!ini.isEmpty()) folder->WriteIni(ini);
        // Leaving port 1 unmapped makes the default port fail to open, which the open-failure test
        // relies on.
        if (mapPort) QVERIFY(folder->MapPort(1, host->SlavePath()));
        state = std::make_unique<SystemState>();
        station = std::make_unique<Station>(*state, folder->Path(), NumberFormat{});
    }

    // Ends the first measurement at once, as its timer would after a second.
    void EndMeasurement() { station->HostDispatcher().Timer1Timer(); }

private slots:
    void cleanup() {
        station.reset();
        state.reset();
        host.reset();
        folder.reset();
    }

    void startUpAnswersTheHostAndMeasures() {
        Prepare(QStringLiteral("[TANK1]\nHsens=30000\nHoil=15035\n"));
        QSignalSpy opened(station.get(), &Station::portOpened);
        QSignalSpy connection(station.get(), &Station::connectionChanged);
        QSignalSpy running(station.get(), &Station::measurementRunningChanged);
        station->Start();

        // The start-up frame is sent without being asked for, as soon as the port opens.
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toUInt(), 1u);
        // connectionChanged fires exactly once, with true, for the port that opened.
        QCOMPARE(connection.size(), 1);
        QVERIFY(connection.first().first().toBool());
        QVERIFY(station->IsOpen());
        // The first measurement: a second long, and busy meanwhile.
        QVERIFY(station->MeasurementTimer().Enabled());
        QCOMPARE(station->MeasurementTimer().Interval(), 1000);
        // While the first measurement runs the host gets one reply; once it has ended, the same
        // request gets another.
        QCOMPARE(host->Ask(Frame("@000C00")), Frame("@000C028403"));

        QSignalSpy ended(station.get(), &Station::measurementEnded);
        EndMeasurement();
        QCOMPARE(ended.size(), 1);
        // The last measurementRunningChanged value is false once the measurement has ended.
        QCOMPARE(running.last().first().toBool(), false);
        QCOMPARE(host->Ask(Frame("@000C00")), Frame("@000C020007"));
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040405DF0500"));

        // Start-up runs once.
        station->Start();
        QCOMPARE(opened.size(), 1);
    }

    void measurementEndReportsTheCurrentTank() {
        // TANK2 in the INI is index 1 for SetCurrentTank.
        Prepare(QStringLiteral("[TANK2]\nHsens=30000\nHh2o=500\nHadd=1000\n"));
        station->Start();
        station->SetCurrentTank(1);
        QSignalSpy ended(station.get(), &Station::measurementEnded);
        EndMeasurement();
        QCOMPARE(ended.size(), 1);
        // The results come from the current tank, index 1, which is the only tank with Hh2o and
        // Hadd in the INI.
        const auto results = ended.first().first().value<MeasurementResults>();
        QCOMPARE(QString::fromStdString(results.waterWithStand), QStringLiteral("150.0"));
    }

    void aPortThatDoesNotOpenIsReportedAndTheRunGoesOn() {
        // Port 1 is not mapped, so the default port cannot open.
        Prepare({}, false);
        QSignalSpy failed(station.get(), &Station::portOpenFailed);
        QSignalSpy connection(station.get(), &Station::connectionChanged);
        station->Start();
        QCOMPARE(failed.size(), 1);
        // portOpenFailed carries the port number first and the status for the views second.
        QCOMPARE(failed.first().at(0).toUInt(), 1u);
        QCOMPARE(failed.first().at(1).value<LinkStatusShown>(),
                 LinkStatusShown(LinkStatus::CannotOpen));
        QCOMPARE(connection.size(), 1);
        QVERIFY(!connection.first().first().toBool());
        // The first measurement starts even though the port did not open.
        QVERIFY(station->MeasurementTimer().Enabled());
    }

    void aPortGivenAtStartReplacesComPort() {
        Prepare(QStringLiteral("[COM CONFIG]\nComPort=1\n"), false);
        PtyHost host2;
        QVERIFY(folder->MapPort(2, host2.SlavePath()));
        // A port number given to Start overrides ComPort=1 from the INI. It also lands in the
        // state's ComSettings, so Save writes ComPort=2.
        station->Start(2u);
        QCOMPARE(host2.ReadFrame(3000), Frame("@0083029100"));
        QCOMPARE(station->PortNumber(), 2u);
        QCOMPARE(int(state->ComSettings.ComPort), 2);
        QVERIFY(station->Save().Ok());
        QVERIFY(folder->IniText().contains(QStringLiteral("ComPort=2")));
        station.reset();  // the port closes while host2 still holds the pty
    }

    void portOperationsTellTheViews() {
        Prepare({}, true);
        PtyHost host2;
        QVERIFY(folder->MapPort(2, host2.SlavePath()));
        station->Start();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        QSignalSpy connection(station.get(), &Station::connectionChanged);
        QSignalSpy closed(station.get(), &Station::portClosed);

        station->ClosePort();
        QVERIFY(!station->IsOpen());
        QCOMPARE(closed.size(), 1);
        QVERIFY(!connection.last().first().toBool());
        // A released port stays free when the measurement parameters are confirmed.
        station->ReopenIfOpen();
        QVERIFY(!station->IsOpen());

        // ChoosePort opens port 2 and makes it the configured ComPort, and the views hear the
        // connection is up again.
        QVERIFY(station->ChoosePort(2));
        QCOMPARE(int(state->ComSettings.ComPort), 2);
        QVERIFY(connection.last().first().toBool());
        EndMeasurement();
        // Replies now go to the second pty only.
        QCOMPARE(host2.Ask(Frame("@000C00")), Frame("@000C020007"));
        station->ClosePort();
        station->ClosePort();
        QCOMPARE(closed.size(), 2);  // closing a closed port reports nothing
        // OpenPort reopens the port chosen last, port 2, not the default port 1.
        QVERIFY(station->OpenPort());
        QCOMPARE(host2.Ask(Frame("@000C00")), Frame("@000C020007"));
        station.reset();
    }

    void everyTextShowsTheHostAndAGoodWriteReportsOnce() {
        Prepare();
        station->Start();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        EndMeasurement();
        // The start-up reply's good write shows a blank.
        QTRY_COMPARE(station->ShownLinkStatus(), LinkStatusShown(LinkStatus::Written));
        QSignalSpy active(station.get(), &Station::hostActive);
        QSignalSpy status(station.get(), &Station::linkStatusChanged);
        QCOMPARE(host->Ask(Frame("@000C00")), Frame("@000C020007"));
        QCOMPARE(host->Ask(Frame("@000C00")), Frame("@000C020007"));
        // Noise ended by a carriage return still counts as a text: hostActive fires for it, making
        // three with the two requests, yet nothing answers it.
        host->Write("noise\r");
        QVERIFY(host->Silent(100));
        QCOMPARE(active.size(), 3);
        // Each good write reports the blank again; the views hear only of a change.
        QCOMPARE(status.size(), 0);
    }

    void aFailedWriteIsCountedAndShown() {
        Prepare();
        station->Start();
        QSignalSpy failed(station.get(), &Station::writeFailed);
        QSignalSpy status(station.get(), &Station::linkStatusChanged);
        // The tap is attached before the reports, so its counters see them.
        station->Tap().Attach();
        station->ReportLinkStatus(LinkStatus::WriteFailed);
        station->ReportLinkStatus(LinkStatus::WriteFailed);
        station->ReportLinkStatus(LinkStatus::Written);
        // Each WriteFailed report emits writeFailed and counts as a transmission error, but
        // linkStatusChanged fires only on a change. The repeated WriteFailed adds none, so there
        // are two status changes in all.
        QCOMPARE(failed.size(), 2);
        QCOMPARE(station->Tap().Counters().transmissionErrors, 2u);
        QCOMPARE(status.size(), 2);
        QCOMPARE(status.first().first().value<LinkStatusShown>(),
                 LinkStatusShown(LinkStatus::WriteFailed));
        QCOMPARE(status.last().first().value<LinkStatusShown>(),
                 LinkStatusShown(LinkStatus::Written));
    }

    void aTableThatDoesNotLoadIsReported() {
        // The table file named here does not exist in the folder.
        Prepare(QStringLiteral("[TANK1]\nTable=missing.txt\n"));
        QSignalSpy table(station.get(), &Station::tableNotLoaded);
        station->Start();
        QCOMPARE(table.size(), 1);
        // The signal carries the tank index, 0 for TANK1.
        QCOMPARE(table.first().first().toInt(), 0);
        table.clear();
        // Reloading tries the table again and reports the same failure once more.
        station->ReloadTables();
        QCOMPARE(table.size(), 1);
    }

    void aFailedSaveIsReported() {
        Prepare();
        station->Start();
        // A folder in the file's place cannot be replaced, not even by root.
        QVERIFY(QDir(folder->Path()).mkdir(QStringLiteral("Sondrix.ini")));
        QSignalSpy failed(station.get(), &Station::saveFailed);
        const FileStatus error = station->Save();
        // Save both returns the failure status and emits it to the views in saveFailed.
        QCOMPARE(error.error, FileError::FolderInPlace);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().value<FileStatus>(), error);
    }

    void stopClosesThePortAndTheTimers() {
        Prepare();
        station->Start();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        station->Stop();
        QVERIFY(!station->IsOpen());
        QVERIFY(!station->MeasurementTimer().Enabled());
        // Stop sends nothing to the host as it closes.
        QVERIFY(host->Silent(50));
        host->Write(Frame("@000C00"));
        // With the port closed, a request from the host draws no reply.
        QVERIFY(host->Silent(200));
        // A second Stop on a stopped station must return without failing the test.
        station->Stop();
    }
};

QTEST_GUILESS_MAIN(StationTest)
#include "StationTest.moc"
