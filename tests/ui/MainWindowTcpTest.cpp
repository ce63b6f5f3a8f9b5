/*
 * Runs the main window on a TCP line set by the ini's TcpPort. Each test takes a free port, starts
 * and shows the window, and connects a TcpHost client, polling until the station's Tcp side
 * reports a host. A status-bar click toggles the listening socket. Timer1Timer on the host
 * dispatcher ends the start-up measurement, so a Status query then gets the idle reply. cleanup's
 * Stop tears down the window, station and folder after each test.
 */
#include <QDeadlineTimer>
#include <QStatusBar>

#include "FieldFit.h"
#include "MainWindowFixture.h"
#include "TcpHost.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// The main window on a TCP line: the port field says "TCP" and the port, the link status names
// the connected host, and the connect toggle closes and opens the listening socket.
class MainWindowTcpTest : public MainWindowFixture {
    Q_OBJECT

    std::uint16_t port = 0;

    void ClickStatusBar() { QTest::mouseClick(Find<QStatusBar>("sStatusBar1"), Qt::LeftButton); }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }

    std::unique_ptr<TcpHost> Connect() {
        auto host = std::make_unique<TcpHost>(port);
        const QDeadlineTimer deadline(3000);
        // Polls for up to 3 s, pumping events so the station can accept the client; the host is
        // returned even if none was seen, and the caller's checks decide.
        while (!deadline.hasExpired() && !station->Tcp().HasHost())
            PumpEvents(2);
        return host;
    }

private slots:
    void init() {
        port = FreeTcpPort();
        Start(QStringLiteral("[COM CONFIG]\nTcpPort=%1\n").arg(port));
        Show();
    }
    void cleanup() { Stop(); }

    void thePortFieldAndTheLinkStatusShowTheLine() {
        const QString field = QStringLiteral("TCP ") + QString::number(port);
        QCOMPARE(Text("PortField"), field);
        // "TCP 65535" is the widest text the field can hold, 65535 being the largest TCP port
        // number.
        const FieldFit fit = FitIn(*Find<QLabel>("PortField"), QStringLiteral("TCP 65535"));
        QVERIFY2(fit.Fits(), qPrintable(fit.Describe()));
        QCOMPARE(Find<QStatusBar>("sStatusBar1")->property("Tag").toInt(), 1);
        QCOMPARE(Text("LinkStatusField"), QString());

        auto host = Connect();
        const QString address = QString::fromStdString(host->Address());
        QCOMPARE(Text("LinkStatusField"), address);
        // Ends the measurement begun at start-up, so the Status query below gets the same idle
        // reply that MainWindowTest calls Idle.
        station->HostDispatcher().Timer1Timer();
        QCOMPARE(host->Ask(Frame("@000C00")), Frame("@000C020007"));
        QCOMPARE(Text("LinkStatusField"), address);
        host.reset();
        // The client's disconnect reaches the window only through the event loop, so QTRY_COMPARE
        // waits for the field to clear.
        QTRY_COMPARE(Text("LinkStatusField"), QString());
    }

    void theToggleClosesAndOpensTheListeningSocket() {
        auto host = Connect();
        ClickStatusBar();
        QCOMPARE(Find<QStatusBar>("sStatusBar1")->property("Tag").toInt(), 0);
        QVERIFY(host->ClosedByPeer(3000));
        // A fresh client to the same port cannot connect, which shows the toggle closed the
        // listening socket and not only the open connection.
        QVERIFY(!TcpHost(port).Connected());
        QCOMPARE(Text("PortField"), QStringLiteral("TCP ") + QString::number(port));

        ClickStatusBar();
        QCOMPARE(Find<QStatusBar>("sStatusBar1")->property("Tag").toInt(), 1);
        auto again = Connect();
        station->HostDispatcher().Timer1Timer();
        QCOMPARE(again->Ask(Frame("@000C00")), Frame("@000C020007"));
    }
};

QTEST_MAIN(MainWindowTcpTest)
#include "MainWindowTcpTest.moc"
