#include <QAction>
#include <QTableWidget>

#include "MainWindowFixture.h"
#include "station/ProcessRunner.h"
#include "support/ManualClock.h"
#include "ui/TFProcesses.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// The main window, with the "Процессы" window open beside it, while values move on their own.
class MovingValuesTest : public MainWindowFixture {
    Q_OBJECT

    TFProcesses* window = nullptr;

    void Open() {
        Start(TallTank());
        Show();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        station->HostDispatcher().Timer1Timer();
        Find<QAction>("N_Processes")->trigger();
        window = form->Processes().Processes();
        QVERIFY(window && window->isVisible());
    }

    // The level the "Процессы" window lists for a tank.
    QString TableText(int tank) const {
        const auto* table = window->findChild<QTableWidget*>(QStringLiteral("ProcessTable"));
        const QTableWidgetItem* item = table->item(tank, 0);
        return item ? item->text() : QString();
    }

private slots:
    void cleanup() {
        window = nullptr;
        Stop();
    }

    // Values that move on their own (a process's step writes Tanks and the station tells every
    // view) show at once in the main window, except in the edit the operator is typing in, which
    // keeps its text and the focus; Enter then takes the typed value, and the process goes on
    // from it. The step is a process runner's on a manual clock, or Tanks written directly.
    void aMovingValueLeavesTheTypedTextAndTheFocus_data() {
        QTest::addColumn<bool>("process");
        QTest::newRow("a process's step") << true;
        QTest::newRow("a direct write") << false;
    }
    void aMovingValueLeavesTheTypedTextAndTheFocus() {
        QFETCH(bool, process);
        Open();
        form->activateWindow();
        QTRY_VERIFY(form->isActiveWindow());
        QLineEdit* level = Find<QLineEdit>("EditLevelNP");
        level->setFocus();
        level->selectAll();
        QTest::keyClicks(level, Local("1234"));

        // 10 mm/s of product and 1 mm/s of water: 5.0 mm and 0.5 mm a step.
        ManualClock clock;
        ManualTimer tick(clock);
        ProcessRunner runner(*state, tick, SystemNumberFormat().decimal,
                             [this] { station->NotifyTanksChanged(); });
        const auto step = [&](std::uint32_t hoil, std::uint32_t hh2o) {
            if (process) {
                clock.Advance(ProcessRunner::StepMs);
            } else {
                state->Tanks[0].Hoil = hoil;
                state->Tanks[0].Hh2o = hh2o;
                station->NotifyTanksChanged();
            }
        };
        TankProcess moving;
        moving.product.on = true;
        moving.product.levelRateMmMin = 600.0;
        moving.water.on = true;
        moving.water.rateMmH = 3600.0;
        if (process) runner.Set(0, moving);

        step(20050, 5);
        QCOMPARE(state->Tanks[0].Hoil, 20050u);
        QCOMPARE(state->Tanks[0].Hh2o, 5u);
        QCOMPARE(level->text(), Local("1234"));
        QVERIFY(level->isModified());
        QCOMPARE(QApplication::focusWidget(), level);
        QVERIFY(form->isActiveWindow());
        QCOMPARE(Find<QLineEdit>("EditLevelH2O")->text(), Local("0.5"));
        QCOMPARE(TableText(0), Local("2005.0"));

        QTest::keyClick(level, Qt::Key_Return);
        QCOMPARE(state->Tanks[0].Hoil, 12340u);
        step(12390, 10);
        QCOMPARE(state->Tanks[0].Hoil, 12390u);
        QCOMPARE(level->text(), Local("1239.0"));
        QCOMPARE(QApplication::focusWidget(), Find<QLineEdit>("EditLevelH2O"));
        runner.StopAll();
    }
};

QTEST_MAIN(MovingValuesTest)
#include "MovingValuesTest.moc"
