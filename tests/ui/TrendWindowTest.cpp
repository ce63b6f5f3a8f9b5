#include <QAction>
#include <QCheckBox>
#include <QMenu>

#include "MainWindowFixture.h"
#include "station/ProcessRunner.h"
#include "station/TrafficTap.h"
#include "support/ManualClock.h"
#include "ui/TFTrend.h"
#include "ui/TrafficMonitor.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// The trend plot opened from the main window's menu, with a host on a pseudo-terminal: what it
// draws of the selected tank, and that it costs nothing while it is closed.
class TrendWindowTest : public MainWindowFixture {
    Q_OBJECT

    const std::string Status = Frame("@000C00");
    const std::string Idle = Frame("@000C020007");
    const std::string Busy = Frame("@000C028403");

    TFTrend* trend = nullptr;

    // Starts the window with the start-up measurement over.
    void StartStation() {
        Start(TallTank() + QStringLiteral("[TANK3]\nHsens=30000\nHoil=7000\n"));
        Show();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        station->HostDispatcher().Timer1Timer();
    }

    void OpenTrend() {
        Find<QAction>("N_Trend")->trigger();
        trend = form->Processes().Trend();
        QVERIFY(trend);
        QVERIFY(trend->isVisible());
    }

    // A measurement of ConvertTime, ended at once.
    void Measure() {
        station->HostDispatcher().StartMeasurement();
        station->HostDispatcher().Timer1Timer();
    }

    void AwaitReceived(std::uint64_t n) {
        QTRY_COMPARE_WITH_TIMEOUT(station->Tap().Counters().received, n, 3000);
    }

    QString TankLabel() const {
        return trend->findChild<QLabel*>(QStringLiteral("TankLabel"))->text();
    }

private slots:
    void cleanup() {
        trend = nullptr;
        Stop();
    }

    // Opened, it follows the station and watches the host's reads; closed, it samples nothing,
    // has no timer and no tap, and forgets what it drew.
    void itCostsNothingWhileClosed() {
        StartStation();
        QAction* item = Find<QAction>("N_Trend");
        QCOMPARE(item->text(), QStringLiteral("Тренд резервуара"));
        QVERIFY(Find<QMenu>("N_Settings")->actions().contains(item));
        QVERIFY(!form->Processes().Trend());
        QVERIFY(!station->Tap().Attached());

        OpenTrend();
        QVERIFY(!trend->isModal());
        QVERIFY(trend->Following());
        QVERIFY(trend->Sampling());
        QVERIFY(station->Tap().Attached());
        QVERIFY(trend->Model().SampleCount(0) > 0);

        trend->close();
        QVERIFY(!trend->Following());
        QVERIFY(!trend->Sampling());
        QVERIFY(!station->Tap().Attached());
        QCOMPARE(trend->Model().SampleCount(0), 0u);
        // Nothing the station tells reaches it, and the host's texts are not recorded.
        station->NotifyTanksChanged();
        Measure();
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040407D00000"));
        QCOMPARE(station->Tap().Log().Size(), 0u);
        for (int tank = 0; tank < TankCount; ++tank)
            QCOMPARE(trend->Model().SampleCount(tank), 0u);

        // Minimised it is still open.
        OpenTrend();
        trend->showMinimized();
        QVERIFY(trend->Following());
        QVERIFY(station->Tap().Attached());

        // Beside the monitor it counts as a viewer of its own: either one closing leaves the
        // other's tap in place.
        form->OpenMonitor();
        trend->close();
        QVERIFY(station->Tap().Attached());
        OpenTrend();
        form->MonitorWindow()->close();
        QVERIFY(station->Tap().Attached());
        form->close();
        QVERIFY(!trend->isVisible());
        QVERIFY(!station->Tap().Attached());
    }

    // The operator's values as a line, the measured snapshots as points, the host's reads of the
    // tank as marks at the value it was given, each on the chart of what it read.
    void drawsValuesMeasurementsAndHostReads() {
        StartStation();
        OpenTrend();
        const TrendModel& model = trend->Model();
        QCOMPARE(model.Line(0, TrendQuantity::Level).back().value, 2000.0);
        QVERIFY(model.Points(0, TrendQuantity::Level).empty());

        form->activateWindow();
        Type("EditLevelNP", Local("1503.5"), Qt::Key_Return);
        trend->Refresh();
        QCOMPARE(model.Line(0, TrendQuantity::Level).back().value, 1503.5);
        // Before the next measurement the host is still answered 2000.0 mm, and the mark says so.
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040407D00000"));
        Measure();
        QCOMPARE(model.Points(0, TrendQuantity::Level).back().value, 1503.5);
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040405DF0500"));
        host->Ask(Frame("@000500"));
        host->Ask(Frame("@000600"));
        host->Ask(Frame("@020400"));  // another tank
        host->Ask(Status);            // no value
        host->Ask(Frame("@001000"));  // the volume: a read of the level
        AwaitReceived(7);
        trend->Refresh();

        std::vector<double> levels;
        for (const TrendPoint& mark : model.Marks(0, TrendQuantity::Level))
            levels.push_back(mark.value);
        QCOMPARE(levels, (std::vector<double>{2000.0, 1503.5, 1503.5}));
        QCOMPARE(model.Marks(0, TrendQuantity::Water).size(), 1u);
        QCOMPARE(model.Marks(0, TrendQuantity::Temperature).size(), 1u);
        QVERIFY(model.Marks(0, TrendQuantity::Density).empty());
        QCOMPARE(model.Marks(2, TrendQuantity::Level).size(), 1u);

        const TrendChart& level = trend->Chart(TrendQuantity::Level);
        QCOMPARE(level.LineCount(), static_cast<int>(model.Line(0, TrendQuantity::Level).size()));
        QCOMPARE(level.PointCount(), 1);
        QCOMPARE(level.MarkCount(), 3);
        QCOMPARE(trend->Chart(TrendQuantity::Water).MarkCount(), 1);
        QCOMPARE(trend->Chart(TrendQuantity::Density).MarkCount(), 0);
    }

    // Each step of a running process is sampled as it is told, not only at the next refresh.
    void aRunningProcessDrawsItsSteps() {
        StartStation();
        OpenTrend();
        ManualClock clock;
        ManualTimer tick(clock);
        ProcessRunner runner(*state, tick, SystemNumberFormat().decimal,
                             [this] { station->NotifyTanksChanged(); });
        TankProcess filling;
        filling.product.on = true;
        filling.product.levelRateMmMin = 600.0;  // 5.0 mm a step
        runner.Set(0, filling);
        for (int k = 0; k < 3; ++k)
            clock.Advance(ProcessRunner::StepMs);
        std::vector<double> levels;
        for (const TrendPoint& p : trend->Model().Line(0, TrendQuantity::Level))
            levels.push_back(p.value);
        // Standing still from the opening to the start: the ends of that run, then each step.
        QCOMPARE(levels, (std::vector<double>{2000.0, 2000.0, 2005.0, 2010.0, 2015.0}));
        runner.StopAll();
    }

    // It shows the tank the main window shows, switching at once with its recent past.
    void followsTheSelectedTank() {
        StartStation();
        OpenTrend();
        QCOMPARE(TankLabel(), QStringLiteral("Резервуар № 1"));
        host->Ask(Frame("@020400"));
        AwaitReceived(1);
        trend->Refresh();
        QCOMPARE(trend->Chart(TrendQuantity::Level).MarkCount(), 0);

        QTest::mouseClick(Find<QAbstractButton>("SpeedButtonTank3"), Qt::LeftButton);
        QCOMPARE(station->SelectedTank(), 2);
        QCOMPARE(TankLabel(), QStringLiteral("Резервуар № 3"));
        QCOMPARE(trend->Chart(TrendQuantity::Level).MarkCount(), 1);
        QCOMPARE(trend->Model().Line(2, TrendQuantity::Level).back().value, 700.0);
        QCOMPARE(trend->Chart(TrendQuantity::Level).LineCount(),
                 static_cast<int>(trend->Model().Line(2, TrendQuantity::Level).size()));
    }

    // Faults set in the monitor stop with its window; a plot opened afterwards does not put them
    // back on the wire.
    void theMonitorsFaultsDoNotComeBackWithThePlot() {
        StartStation();
        form->OpenMonitor();
        auto* busy = form->MonitorWindow()->findChild<QCheckBox*>(QStringLiteral("ForcedBusyBox"));
        busy->setChecked(true);
        QCOMPARE(host->Ask(Status), Busy);
        form->MonitorWindow()->close();
        QCOMPARE(host->Ask(Status), Idle);
        OpenTrend();
        QVERIFY(!station->Tap().FaultsActing());
        QCOMPARE(host->Ask(Status), Idle);
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("FaultField"))->isHidden());
        // The monitor opened again shows them off.
        form->OpenMonitor();
        form->MonitorWindow()->Refresh();
        QVERIFY(!busy->isChecked());
        QCOMPARE(host->Ask(Status), Idle);
    }
};

QTEST_MAIN(TrendWindowTest)
#include "TrendWindowTest.moc"
