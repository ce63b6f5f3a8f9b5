/*
 * Tests the main window's tank buttons, reading fields and track bars on the first two tanks, and
 * the result block that shows measurements. Each test starts the program with a 3000.0 mm first
 * tank and a second tank of its own, and shows the window. Values are stored as tenths of a unit,
 * so 750.0 is stored as 7500. The tests type or drag, then compare the stored tank state with what
 * the window shows. Track bars are inverted, with the highest value at the top; `MoveTo` and
 * `Shown` convert between slider positions and values.
 */
#include <QAbstractButton>
#include <QMenuBar>
#include <QSlider>
#include <QStatusBar>

#include "MainWindowFixture.h"
#include "model/TankReadings.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// The tank buttons, the five readings with their edit boxes and track bars, and the result
// block of the main window.
class ReadingsTest : public MainWindowFixture {
    Q_OBJECT

    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
    // The helpers rely on the fixture's `Find`, which looks controls up by object name.
    QSlider* Bar(const char* name) const { return Find<QSlider>(name); }

    // Moves a track bar to the value v, as the operator drags it.
    void MoveTo(const char* name, qint64 v) {
        QSlider* bar = Bar(name);
        // A slider's value runs upward while the bar's reading runs downward, so reading v sits at
        // min + max − v. The sum is taken in 64 bits so large bar ranges do not overflow int. For
        // a water bar of 0 to 2500, `MoveTo` 2000 sets value 500.
        bar->setValue(static_cast<int>(qint64(bar->minimum()) + bar->maximum() - v));
    }
    qint64 Shown(const char* name) const {
        const QSlider* bar = Bar(name);
        // The inverse of `MoveTo`, done by the program's own `TrackBarValue`.
        return TrackBarValue(bar->minimum(), bar->maximum(), bar->value());
    }

private slots:
    void init() {
        // Tank 2 is 2000.0 mm tall, with product at 500.0 mm, water at 30.0, density 750.0 and
        // temperature −5.5, all in tenths.
        Start(TallTank() +
              QStringLiteral("[TANK2]\nHsens=20000\nHoil=5000\nHh2o=300\nP=7500\nT=-55\n"));
        Show();
    }
    void cleanup() { Stop(); }

    // Layout positions in pixels, including tags and the first tank button checked by default.
    void layoutFollowsTheDesign() {
        QCOMPARE(form->windowTitle(), QStringLiteral("Sondrix Rev 2.1.0 (HostLink)"));
        QCOMPARE(form->width(), 494);  // wide enough for a 32-bit sensor height
        QCOMPARE(form->height() - form->menuBar()->height(), 440);
        for (int k = 0; k < 16; ++k) {
            const auto* button = Find<QAbstractButton>(
                QStringLiteral("SpeedButtonTank%1").arg(k + 1).toLatin1().constData());
            // Buttons step 26 pixels from x = 7, so the sixteenth sits at 7 + 26 × 15 = 397. Tags
            // count from 0.
            QCOMPARE(button->geometry(), QRect(7 + 26 * k, 20, 20, 20));
            QCOMPARE(button->text(), QString::number(k + 1));
            QCOMPARE(button->property("Tag").toInt(), k);
            QCOMPARE(button->isChecked(), k == 0);
        }
        const char* edits[] = {"EditLevelNP", "EditLevelH2O", "EditTemp", "EditDens", "EditLayer"};
        const int lefts[] = {7, 127, 212, 296, 381};
        const int widths[] = {92, 46, 46, 46, 84};  // the levels take a 32-bit sensor height
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(Edit(edits[i])->x(), lefts[i]);
            QCOMPARE(Edit(edits[i])->width(), widths[i]);
            // Edit tags run 1 to 5 and equal the matching bar's tag; the test below casts the tag
            // to a `Reading`.
            QCOMPARE(Edit(edits[i])->property("Tag").toInt(), i + 1);
            const QByteArray bar = "TrackBar" + QByteArray::number(i + 1);
            QCOMPARE(Bar(bar.constData())->height(), 241);
            QCOMPARE(Bar(bar.constData())->property("Tag").toInt(), i + 1);
        }
        QCOMPARE(Find<QStatusBar>("sStatusBar1")->toolTip(),
                 QStringLiteral("Выбор COM-порта [R-мыши],  соедиение/разъединение с "
                                "СОМ-портом  [L-мыши] "));
        for (const char* result : {"StaticText6", "StaticText7", "StaticText8", "StaticText9"}) {
            // The result block shows 0 until the timer runs.
            QCOMPARE(Text(result), QStringLiteral("0"));
            QCOMPARE(Find<QLabel>(result)->width(), 104);
        }
    }

    void enterStoresTheTypedValue_data() {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("focusAfter");
        // Columns: field, typed text, value stored in tenths, text shown after Enter, field that
        // has focus afterwards.
        QTest::newRow("product level") << QByteArray("EditLevelNP") << "12.34" << qint64(123)
                                       << "12.3" << QByteArray("EditLevelH2O");
        QTest::newRow("negative level is huge, then the sensor height")
            << QByteArray("EditLevelNP") << "-5" << qint64(30000) << "3000.0"
            << QByteArray("EditLevelH2O");
        QTest::newRow("water limited for a tall sensor")
            << QByteArray("EditLevelH2O") << "150.5" << qint64(1000) << "100.0"
            << QByteArray("EditTemp");
        QTest::newRow("temperature limited")
            << QByteArray("EditTemp") << "60" << qint64(500) << "50.0" << QByteArray("EditDens");
        QTest::newRow("density limited") << QByteArray("EditDens") << "600" << qint64(7000)
                                         << "700.0" << QByteArray("EditLayer");
        // The layer is shown in whole millimetres, yet still stored in tenths: 150 becomes 1500.
        // Enter on the layer moves focus back round to the product level.
        QTest::newRow("layer in whole mm") << QByteArray("EditLayer") << "150" << qint64(1500)
                                           << "150" << QByteArray("EditLevelNP");
        QTest::newRow("layer above the product")
            << QByteArray("EditLayer") << "2500.7" << qint64(20000) << "2000"
            << QByteArray("EditLevelNP");
        QTest::newRow("not a number")
            << QByteArray("EditTemp") << "abc" << qint64(0) << "0.0" << QByteArray("EditTemp");
        // An empty density field stores 8000, shows 800.0, and keeps focus.
        QTest::newRow("empty") << QByteArray("EditDens") << "" << qint64(8000) << "800.0"
                               << QByteArray("EditDens");
    }
    void enterStoresTheTypedValue() {
        QFETCH(QByteArray, edit);
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        QFETCH(QByteArray, focusAfter);
        Type(edit.constData(), Local(typed), Qt::Key_Return);
        // The field's tag picks which reading of the tank is read back.
        const auto reading = static_cast<Reading>(Edit(edit.constData())->property("Tag").toInt());
        QCOMPARE(ReadingValue(state->Tanks[0], reading), stored);
        QCOMPARE(Edit(edit.constData())->text(), Local(shown));
        QCOMPARE(QApplication::focusWidget(), Edit(focusAfter.constData()));
        QVERIFY(messages.isEmpty());
    }

    void otherKeysStoreNothing() {
        QTest::keyClicks(Edit("EditDens"), QStringLiteral("5"));
        // Without Enter nothing is stored, so density stays at its start value of 800.0.
        QCOMPARE(state->Tanks[0].P, 8000u);
    }

    void leavingWithoutEnterRestoresTheStoredValue() {
        // Leaving with Tab throws away the typed −7.5 and shows the stored 0.0 again.
        Type("EditTemp", Local("-7.5"), Qt::Key_Tab);
        QCOMPARE(state->Tanks[0].T, 0);
        QCOMPARE(Edit("EditTemp")->text(), Local("0.0"));
    }

    void trackBarsShowRangesAndLabels() {
        // The product bar starts at the first tank's product level of 20000 tenths, and its top is
        // the 30000 sensor height.
        QCOMPARE(Shown("TrackBar1"), qint64(20000));
        QCOMPARE(Bar("TrackBar1")->maximum(), 30000);
        QCOMPARE(Text("Label8"), Local("3000.0"));
        QCOMPARE(Text("Label9"), Local("0.0"));
        QCOMPARE(Text("Label10"), Local("250.0"));
        QCOMPARE(Text("Label12"), Local("50.0"));
        QCOMPARE(Text("Label13"), Local("-40.0"));
        QCOMPARE(Text("Label14"), Local("900.0"));
        QCOMPARE(Text("Label15"), Local("700.0"));
        // The layer's top label is the product level, in whole millimetres.
        QCOMPARE(Text("Label16"), QStringLiteral("2000"));  // whole millimetres for the layer
    }

    void movingATrackBarStoresAndNormalises() {
        // The water bar's own range reaches 2500 tenths, but storing clamps to 1000.
        MoveTo("TrackBar2", 2000);  // the water bar reaches 250.0 mm, the limit is 100.0 mm
        QCOMPARE(state->Tanks[0].Hh2o, 1000u);
        QCOMPARE(Shown("TrackBar2"), qint64(1000));
        QCOMPARE(Edit("EditLevelH2O")->text(), Local("100.0"));
        // Once water is at 1000, the product bar's bottom moves up to it, and the layer reads 1000
        // as well.
        QCOMPARE(Bar("TrackBar1")->minimum(), 1000);  // the product bar starts at the water
        QCOMPARE(state->Tanks[0].Hlay1, 1000u);

        MoveTo("TrackBar3", 500);
        QCOMPARE(state->Tanks[0].T, 500);
        QCOMPARE(Edit("EditTemp")->text(), Local("50.0"));
    }

    void hugeStoredValuesKeepTheSlidersSound() {
        Stop();
        // Negative ini values are read as unsigned 32-bit, so −5 becomes 4294967296 − 5 =
        // 4294967291.
        Start(QStringLiteral("[TANK1]\nHsens=-5\nHoil=-5\n"));
        QCOMPARE(state->Tanks[0].Hoil, 4294967291u);
        QSlider* bar = Bar("TrackBar1");
        // The slider's range stays valid even though the stored value exceeds int.
        QVERIFY(bar->maximum() > bar->minimum());
        QCOMPARE(bar->value(), bar->minimum());  // the thumb at the top
        // 4294967291 tenths are shown as 429496729.1.
        QCOMPARE(Text("Label8"), Local("429496729.1"));
        bar->setValue(bar->minimum() + 1);  // one step down from the top
        // One step down from the top stores max − 1, so dragging still follows the inverted
        // mapping at this size.
        QCOMPARE(qint64(state->Tanks[0].Hoil), qint64(bar->maximum()) - 1);
        QCOMPARE(bar->value(), bar->minimum() + 1);
    }

    void switchingTanksKeepsTheResultBlock() {
        // One timer tick fills the result block from the first tank, whose density is 800.0.
        station->HostDispatcher().Timer1Timer();
        QCOMPARE(Text("StaticText7"), Local("800.0"));
        QTest::mouseClick(Find<QAbstractButton>("SpeedButtonTank2"), Qt::LeftButton);
        QCOMPARE(form->CurrentTank(), 1);
        QCOMPARE(Edit("EditDens")->text(), Local("750.0"));
        QCOMPARE(Edit("EditTemp")->text(), Local("-5.5"));
        QCOMPARE(Bar("TrackBar1")->maximum(), 20000);
        // Changing tanks refreshes the fields and bars but leaves the result block alone.
        QCOMPARE(Text("StaticText7"), Local("800.0"));

        station->HostDispatcher().StartMeasurement();
        // While a measurement is pending, the field reads "Измерение" (measuring); the next tick
        // clears it.
        QCOMPARE(Text("MeasurementField"), QStringLiteral("Измерение"));
        station->HostDispatcher().Timer1Timer();
        QCOMPARE(Text("MeasurementField"), QString());
        QCOMPARE(Text("StaticText7"), Local("750.0"));
        // After the tick the block shows the second tank: density 750.0, and 30.0, which matches
        // its 300 tenths of water.
        QCOMPARE(Text("StaticText6"), Local("30.0"));
    }

    void editsWorkOnTheSelectedTank() {
        QTest::mouseClick(Find<QAbstractButton>("SpeedButtonTank2"), Qt::LeftButton);
        Type("EditLevelNP", Local("100"), Qt::Key_Return);
        // Typing 100 on tank 2 stores 1000 tenths there, and tank 1 keeps its 20000.
        QCOMPARE(state->Tanks[1].Hoil, 1000u);
        QCOMPARE(state->Tanks[0].Hoil, 20000u);
    }
};

// Creates the application object and runs every private slot of the test as a Qt test.
QTEST_MAIN(ReadingsTest)
#include "ReadingsTest.moc"
