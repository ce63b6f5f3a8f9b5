#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "ProgramFolder.h"
#include "PtyHost.h"
#include "TcpHost.h"
#include "serial/LinkStatus.h"
#include "station/Station.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

// The station on a TCP line over loopback: start-up, the host's replies and the measurement
// cycle as with a serial port, what its views are told, and the way back to a serial port.
class StationTcpTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<SystemState> state;
    std::unique_ptr<Station> station;
    // Zero until Prepare takes a free port; Prepare fails the test if none is found.
    std::uint16_t port = 0;

    void Prepare(const QString& ini = {}) {
        folder = std::make_unique<ProgramFolder>();
        QVERIFY(folder->Valid());
        port = FreeTcpPort();
        QVERIFY(port != 0);
        // The INI's %1 placeholder becomes the free port, so the configured TcpPort points at a
        // port that can be bound.
        if (!ini.isEmpty()) folder->WriteIni(ini.arg(port));
        state = std::make_unique<SystemState>();
        station = std::make_unique<Station>(*state, folder->Path(), NumberFormat{});
    }

    std::unique_ptr<TcpHost> Connect() {
        auto host = std::make_unique<TcpHost>(port);
        const QDeadlineTimer deadline(3000);
        // The client's connect can complete before the station has accepted it, so events are
        // pumped until the station's Tcp side reports a host. On timeout the client is returned
        // anyway, and the caller's own checks report the failure.
        while (!deadline.hasExpired() && !station->Tcp().HasHost())
            PumpEvents(2);
        return host;
    }

    // Calls the measurement timer's handler directly, ending the measurement without waiting its
    // second.
    void EndMeasurement() { station->HostDispatcher().Timer1Timer(); }

private slots:
    void cleanup() {
        station.reset();
        state.reset();
        folder.reset();
    }

    void startUpAndTheFirstMeasurementAsWithASerialPort() {
        Prepare(
            QStringLiteral("[COM CONFIG]\nComPort=3\nTcpPort=%1\n[TANK1]\nHsens=30000\n"
                           "Hoil=15035\n"));
        QSignalSpy opened(station.get(), &Station::portOpened);
        QSignalSpy failed(station.get(), &Station::writeFailed);
        QSignalSpy connection(station.get(), &Station::connectionChanged);
        QSignalSpy connected(station.get(), &Station::hostConnected);
        QSignalSpy traffic(station.get(), &Station::hostActive);
        station->Start();

        // With TcpPort set, the station counts as open on TCP while its serial Link stays closed,
        // even though ComPort=3 is configured.
        QVERIFY(station->IsOpen());
        QVERIFY(!station->Link().IsOpen());
        QCOMPARE(station->TcpLineInUse(), (TcpLine{"127.0.0.1", port}));
        QCOMPARE(opened.size(), 1);
        // Here portOpened carries the TCP port number, where the serial tests see the COM number.
        QCOMPARE(opened.first().first().toUInt(), unsigned{port});
        QVERIFY(connection.first().first().toBool());
        // The start-up request was answered with nobody connected: dropped, not a failure.
        QCOMPARE(failed.size(), 0);
        // A default LinkStatusShown is what the views show while no host is connected.
        QCOMPARE(station->ShownLinkStatus(), LinkStatusShown());
        // The first measurement: a second long, and busy meanwhile.
        QVERIFY(station->MeasurementTimer().Enabled());
        QCOMPARE(station->MeasurementTimer().Interval(), 1000);

        auto host = Connect();
        QCOMPARE(connected.size(), 1);
        QCOMPARE(connected.first().first().toString(), QString::fromStdString(host->Address()));
        QCOMPARE(station->ShownLinkStatus(), LinkStatusShown::HostAddress(host->Address()));
        // Nothing left over from start-up reaches the host that connects.
        QVERIFY(host->Silent(50));
        // The same request gets one answer while the first measurement runs and another once
        // EndMeasurement has ended it, as on a serial port.
        QCOMPARE(host->Ask(Frame("@000C00")), Frame("@000C028403"));
        EndMeasurement();
        QCOMPARE(host->Ask(Frame("@000C00")), Frame("@000C020007"));
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040405DF0500"));
        // The spy was attached before Start, yet the start-up reply, sent with nobody connected,
        // emitted no hostActive; only the three requests count.
        QCOMPARE(traffic.size(), 3);
        QCOMPARE(station->ShownLinkStatus(), LinkStatusShown::HostAddress(host->Address()));
    }

    void theToggleClosesAndOpensTheListeningSocket() {
        Prepare();
        // Giving Start a TCP line and no port number opens on TCP without any INI.
        station->Start(std::nullopt, TcpLine{"127.0.0.1", port});
        EndMeasurement();
        auto host = Connect();
        QSignalSpy closed(station.get(), &Station::portClosed);
        QSignalSpy left(station.get(), &Station::hostDisconnected);
        QSignalSpy connection(station.get(), &Station::connectionChanged);
        // Closing the listening socket also drops the connected host, which the views hear of as
        // hostDisconnected carrying the port number.
        station->ClosePort();
        QVERIFY(!station->IsOpen());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first().toUInt(), unsigned{port});
        QCOMPARE(left.size(), 1);
        QVERIFY(!connection.last().first().toBool());
        QVERIFY(host->ClosedByPeer(3000));
        // A fresh client cannot connect, which shows the socket is no longer listening.
        QVERIFY(!TcpHost(port).Connected());
        // Confirming the measurement parameters leaves a released line free...
        station->ReopenIfOpen();
        QVERIFY(!station->IsOpen());

        QVERIFY(station->OpenPort());
        QVERIFY(connection.last().first().toBool());
        auto again = Connect();
        // ... and an open one with its host.
        station->ReopenIfOpen();
        QCOMPARE(again->Ask(Frame("@000C00")), Frame("@000C020007"));
        QCOMPARE(left.size(), 1);
    }

    void aSecondHostIsRefusedAndTheViewsAreTold() {
        Prepare();
        station->Start(std::nullopt, TcpLine{"127.0.0.1", port});
        EndMeasurement();
        auto first = Connect();
        QSignalSpy refused(station.get(), &Station::hostRefused);
        QSignalSpy left(station.get(), &Station::hostDisconnected);
        // The second client's connect succeeds at the socket level, and then the station closes it
        // and names its address in hostRefused.
        TcpHost second(port);
        QVERIFY(second.ClosedByPeer(3000));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toString(), QString::fromStdString(second.Address()));
        // The first host still gets answers after the refusal.
        QCOMPARE(first->Ask(Frame("@000C00")), Frame("@000C020007"));
        const QString address = QString::fromStdString(first->Address());
        // Dropping the client closes its socket, but the station notices only as events run, hence
        // QTRY.
        first.reset();
        QTRY_COMPARE(left.size(), 1);
        QCOMPARE(left.first().first().toString(), address);
        // With no host left, the shown status returns to the default.
        QCOMPARE(station->ShownLinkStatus(), LinkStatusShown());
    }

    void theLineGivenAtStartIsSavedAndAComPortReturnsToSerial() {
        Prepare();
        PtyHost pty;
        QVERIFY(pty.Valid());
        // A pty mapped as port 2 is ready for ChoosePort below.
        QVERIFY(folder->MapPort(2, pty.SlavePath()));
        station->Start(std::nullopt, TcpLine{"127.0.0.1", port});
        QVERIFY(station->Save().Ok());
        // The line given to Start is saved to the INI as TcpPort and TcpAddress.
        QVERIFY(folder->IniText().contains(QStringLiteral("TcpPort=%1").arg(port)));
        QVERIFY(folder->IniText().contains(QStringLiteral("TcpAddress=127.0.0.1")));

        auto host = Connect();
        // Choosing a COM port closes the TCP side and drops its host, and it opens the serial Link
        // in its place.
        QVERIFY(station->ChoosePort(2));
        QVERIFY(!station->TcpLineInUse());
        QVERIFY(station->Link().IsOpen());
        QVERIFY(!station->Tcp().IsOpen());
        QVERIFY(host->ClosedByPeer(3000));
        EndMeasurement();
        QCOMPARE(pty.Ask(Frame("@000C00")), Frame("@000C020007"));
        QVERIFY(station->Save().Ok());
        // Saving after the switch no longer keeps the earlier TCP port.
        QVERIFY(folder->IniText().contains(QStringLiteral("TcpPort=0")));
        // The station is destroyed while pty still holds its end, so the serial port closes first.
        station.reset();
    }

    void aLineThatCannotBeHadIsReported() {
        Prepare();
        QSignalSpy failed(station.get(), &Station::portOpenFailed);
        // An address given as a host name is not accepted, so opening fails and is reported with
        // the port number and CannotOpen.
        station->Start(std::nullopt, TcpLine{"localhost", port});
        QVERIFY(!station->IsOpen());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).toUInt(), unsigned{port});
        QCOMPARE(failed.first().at(1).value<LinkStatusShown>(),
                 LinkStatusShown(LinkStatus::CannotOpen));
        // The measurement timer still runs without a line, as it does when a serial port fails to
        // open.
        QVERIFY(station->MeasurementTimer().Enabled());
    }
};

QTEST_GUILESS_MAIN(StationTcpTest)
#include "StationTcpTest.moc"
