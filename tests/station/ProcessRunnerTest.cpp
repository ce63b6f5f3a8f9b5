#include <QTest>

#include "Processes.h"
#include "model/TankRules.h"
#include "model/TextLines.h"
#include "station/ProcessRunner.h"
#include "support/ManualClock.h"

using namespace model;
using namespace hostlink;
using namespace station;

using namespace processes;

// The runner on the manual clock: one engine step per tick of its timer, the timer on only while
// something runs, and the views told of every change.
class ProcessRunnerTest : public QObject {
    Q_OBJECT

    struct Rig {
        SystemState state;
        ManualClock clock;
        ManualTimer timer{clock};
        int changes = 0;
        ProcessRunner runner{state, timer, ".", [this] { ++changes; }};

        Rig() {
            for (STankParams& tank : state.Tanks) {
                tank.Hsens = 30000;
                tank.Hoil = 10000;
            }
            NormaliseTanks(state.Tanks);
        }
    };

private slots:
    void anIdleProgramTicksNothing() {
        Rig rig;
        const TankArray before = rig.state.Tanks;
        QVERIFY(!rig.timer.Enabled());
        rig.clock.Advance(60'000);
        QCOMPARE(rig.changes, 0);
        QVERIFY(!rig.runner.AnyRunning());
        for (int i = 0; i < TankCount; ++i)
            QCOMPARE(Of(rig.state.Tanks[i]), Of(before[i]));
        // Settings without a running part leave the timer off too.
        TankProcess settings = Product(0, 60).Stopped();
        rig.runner.Set(2, settings);
        QVERIFY(!rig.timer.Enabled());
        QCOMPARE(rig.runner.Get(2), settings);
    }

    void theTimerRunsOnlyWhileAProcessDoes() {
        Rig rig;
        rig.runner.Set(4, Product(0, 60));  // 5 tenths a step
        QCOMPARE(rig.changes, 1);
        QVERIFY(rig.timer.Enabled());
        QCOMPARE(rig.timer.Interval(), ProcessRunner::StepMs);
        rig.clock.Advance(5'000);
        QCOMPARE(rig.state.Tanks[4].Hoil, 10050u);
        QCOMPARE(rig.changes, 11);

        rig.runner.Stop(4);
        QVERIFY(!rig.timer.Enabled());
        QVERIFY(!rig.runner.Get(4).AnyOn());
        QCOMPARE(rig.runner.Get(4).product.levelRateMmMin, 60.0);  // kept for a later start
        rig.clock.Advance(5'000);
        QCOMPARE(rig.state.Tanks[4].Hoil, 10050u);

        rig.runner.Set(4, Product(0, 60));
        rig.runner.Set(9, Water(3600));
        rig.clock.Advance(1'000);
        QCOMPARE(rig.state.Tanks[4].Hoil, 10060u);
        QCOMPARE(rig.state.Tanks[9].Hh2o, 10u);
        rig.runner.StopAll();
        QVERIFY(!rig.timer.Enabled());
        QVERIFY(!rig.runner.AnyRunning());
    }

    void fillingThroughATableReachesItsTargetOnTime() {
        Rig rig;
        rig.state.Measured[0].CalTable = SplitTextLines(TwoWidthTable());
        rig.state.Measured[0].Hsens = 30000;
        rig.state.Tanks[0].Hoil = 9000;
        // 60 m3/h at 10 litres per mm: 100 mm a minute, from 900.0 mm to the 1000.0 mm target.
        rig.runner.Set(0, Product(60, 0, 1000.0));
        rig.clock.Advance(30'000);
        QCOMPARE(rig.state.Tanks[0].Hoil, 9500u);
        rig.clock.Advance(29'500);
        QVERIFY(rig.runner.Get(0).product.on);
        QCOMPARE(rig.state.Tanks[0].Hoil, 9992u);
        rig.clock.Advance(500);
        QCOMPARE(rig.state.Tanks[0].Hoil, 10000u);
        QVERIFY(!rig.runner.Get(0).product.on);
        // Stopped at its target: nothing runs, the timer is off.
        QVERIFY(!rig.timer.Enabled());
        QCOMPARE(rig.runner.Get(0).product.targetMm, std::optional<double>(1000.0));
    }

    void aValueTheOperatorChangedIsTakenOver() {
        Rig rig;
        rig.runner.Set(1, Product(0, -60));
        rig.clock.Advance(2'000);
        QCOMPARE(rig.state.Tanks[1].Hoil, 9980u);
        // As the main window stores an edit: the value, then the limits.
        rig.state.Tanks[1].Hoil = 20000;
        NormaliseTanks(rig.state.Tanks);
        rig.clock.Advance(1'000);
        QCOMPARE(rig.state.Tanks[1].Hoil, 19990u);
    }

    void tanksOutsideTheSystemAreIgnored() {
        Rig rig;
        rig.runner.Set(-1, Product(0, 60));
        rig.runner.Set(TankCount, Product(0, 60));
        rig.runner.Stop(TankCount);
        QVERIFY(!rig.runner.AnyRunning());
        QVERIFY(!rig.timer.Enabled());
        QCOMPARE(rig.runner.Get(TankCount), TankProcess{});
        QCOMPARE(rig.changes, 0);
    }
};

QTEST_GUILESS_MAIN(ProcessRunnerTest)
#include "ProcessRunnerTest.moc"
