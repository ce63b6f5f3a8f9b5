#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "station/QtTimer.h"

using namespace hostlink;
using namespace station;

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

    // A measurement is a countdown switched on and switched off by its own tick. Coarse timers
    // end such a countdown up to 5 % early; this one must never end before its interval, however
    // late a loaded machine lets it end.
    void aCountdownNeverEndsEarly() {
        constexpr int intervalMs = 300;
        QtTimer timer(intervalMs);
        QElapsedTimer clock;
        qint64 elapsedNs = -1;
        timer.SetOnTick([&] {
            elapsedNs = clock.nsecsElapsed();
            timer.SetEnabled(false);
        });
        for (int run = 0; run < 5; ++run) {
            elapsedNs = -1;
            clock.start();
            timer.SetEnabled(true);
            QTRY_VERIFY_WITH_TIMEOUT(elapsedNs >= 0, 10 * intervalMs);
            QVERIFY2(elapsedNs >= qint64(intervalMs) * 1000000,
                     qPrintable(QString("run %1 ended after %2 ms")
                                    .arg(run)
                                    .arg(double(elapsedNs) / 1e6, 0, 'f', 3)));
            // Runs that start at different phases of Qt's rounding of coarse timers.
            QTest::qWait(7 * (run + 1));
        }
    }
};

QTEST_GUILESS_MAIN(QtTimerTest)
#include "QtTimerTest.moc"
