#include <QScreen>

#include "MainWindowFixture.h"
#include "config/Config.h"
#include "ui/MonitorOpener.h"
#include "ui/TrafficMonitor.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// Where the traffic monitor opens and that it opens there again in the next run. Run on a Full
// HD screen (the test's offscreen configuration), where the main window, centred, leaves room
// for the monitor on its right.
class MonitorPlaceTest : public MainWindowFixture {
    Q_OBJECT

    TrafficMonitor* OpenMonitor() {
        Find<QAction>("N_Monitor")->trigger();
        TrafficMonitor* monitor = form->MonitorWindow();
        // A window that is never exposed fails the caller's checks of its place.
        if (monitor && !QTest::qWaitForWindowExposed(monitor)) qWarning("monitor not exposed");
        return monitor;
    }

    // Sondrix.ini with LF line ends, whatever it was written with.
    QString Ini() const {
        return folder->IniText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    // A new run of the program in the same folder.
    void Restart() {
        form.reset();
        state.reset();
        StartWindow();
        Show();
    }

private slots:
    void cleanup() { Stop(); }

    void opensToTheRightOfTheMainWindow() {
        Start(TallTank());
        Show();
        const QRect screen = form->screen()->availableGeometry();
        QVERIFY2(screen.width() >= 1920, "needs the test's Full HD screen");
        TrafficMonitor* monitor = OpenMonitor();
        QVERIFY(monitor);
        const QRect main = form->frameGeometry();
        const QRect placed = monitor->frameGeometry();
        QVERIFY(screen.contains(placed));
        QVERIFY2(placed.left() > main.right(),
                 qPrintable(QStringLiteral("%1 %2").arg(placed.left()).arg(main.right())));
        QCOMPARE(placed.top(), main.top());
        QCOMPARE(placed.right(), screen.right());
        QVERIFY(monitor->width() >= MonitorOpener::MinimumWidth);
        QCOMPARE(monitor->height(), 640);
    }

    void keepsWhereTheOperatorLeftItAcrossRuns() {
        Start(TallTank());
        Show();
        TrafficMonitor* monitor = OpenMonitor();
        QVERIFY(monitor);
        monitor->move(40, 60);
        monitor->resize(900, 650);
        monitor->close();  // closing the monitor keeps its place
        QVERIFY2(Ini().contains(
                     QStringLiteral("[TRAFFIC MONITOR]\nLeft=40\nTop=60\nWidth=900\nHeight=650")),
                 qPrintable(Ini()));

        // Opened again in the same run, it is where it was left; the program's close keeps
        // its place again, and the settings beside it.
        monitor = OpenMonitor();
        QCOMPARE(monitor->pos(), QPoint(40, 60));
        monitor->move(120, 80);
        state->Tanks[0].Hoil = 12345;
        QVERIFY(form->close());
        QVERIFY(messages.isEmpty());
        SystemState saved;
        LoadConfig(state->IniPath, saved);
        QCOMPARE(saved.Tanks[0].Hoil, 12345u);
        const QString ini = Ini();
        QVERIFY2(ini.contains(QStringLiteral("Left=120\nTop=80\nWidth=900\nHeight=650")),
                 qPrintable(ini));
        QCOMPARE(ini.count(QStringLiteral("[TRAFFIC MONITOR]")), 1);

        Restart();
        monitor = OpenMonitor();
        QVERIFY(monitor);
        QCOMPARE(monitor->pos(), QPoint(120, 80));
        QCOMPARE(monitor->size(), QSize(900, 650));
        QCOMPARE(state->Tanks[0].Hoil, 12345u);
    }

    // A place kept from a larger screen, or a screen that is gone, is brought back onto this one.
    void aPlaceOffTheScreenIsBroughtBack() {
        Start(TallTank() +
              QStringLiteral("[TRAFFIC MONITOR]\nLeft=3000\nTop=200\nWidth=2400\nHeight=700\n"));
        Show();
        TrafficMonitor* monitor = OpenMonitor();
        QVERIFY(monitor);
        const QRect screen = form->screen()->availableGeometry();
        QVERIFY(screen.contains(monitor->frameGeometry()));
        QCOMPARE(monitor->frameGeometry().width(), screen.width());
        QCOMPARE(monitor->height(), 700);
        QCOMPARE(monitor->y(), 200);
    }
};

QTEST_MAIN(MonitorPlaceTest)
#include "MonitorPlaceTest.moc"
