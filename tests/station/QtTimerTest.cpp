#include <QCoreApplication>
#include <QTest>

#include "station/QtTimer.h"

// The QTimer wrapper must keep the scheduling rules that QTimer itself does not: starting a
// running timer must not restart its countdown.
class QtTimerTest : public QObject {
    Q_OBJECT
private slots:
    void switchingOnAgainKeepsTheCountdown() {
        QtTimer timer(100000);
        timer.SetEnabled(true);
        QTest::qWait(30);
        const int before = timer.RemainingMs();
        timer.SetEnabled(true);
        timer.SetInterval(100000);
        QVERIFY(timer.RemainingMs() <= before);
        QVERIFY(timer.Enabled());
    }

    void newIntervalRestartsTheCountdown() {
        QtTimer timer(100000);
        timer.SetEnabled(true);
        timer.SetInterval(200000);
        QVERIFY(timer.RemainingMs() > 100000);
        QCOMPARE(timer.Interval(), 200000);
    }

    void tickRunsAndSwitchingOffStops() {
        QtTimer timer(5);
        int ticks = 0;
        timer.SetOnTick([&] {
            if (++ticks == 2) timer.SetEnabled(false);
        });
        timer.SetEnabled(true);
        QTRY_COMPARE(ticks, 2);
        QVERIFY(!timer.Enabled());
    }
};

QTEST_GUILESS_MAIN(QtTimerTest)
#include "QtTimerTest.moc"
