/*
 * Checks, without any widget, the rules the windows rely on: turning screen text into windows-1251
 * bytes and back, showing and typing numbers in the system locale, storing typed readings in a
 * tank record as tenths, deriving a track bar from a tank record and reading it back, and how the
 * measurement window adopts and bounds its times. Each data-driven slot takes its rows by name
 * from the matching _data slot. Expected texts are written with '.' and '-' and passed through
 * Local, so the same rows hold under any system locale.
 */
#include <QTest>

#include <limits>

#include "model/TankReadings.h"
#include "model/TankRules.h"
#include "station/Cp1251.h"
#include "ui/LocaleNumbers.h"
#include "ui/MeasurementWindowRules.h"

using namespace model;
using namespace station;
using namespace ui;

// The rules behind the windows that need no widget: text conversion, locale numbers, the typed
// and track-bar readings, and the measurement window's limits.
class UiRulesTest : public QObject {
    Q_OBJECT

    // The locale's rendering of a number written with "." in the test.
    static QString Local(QString text) {
        // Works on its own copy of the text, so the row's data stays as written; under a locale
        // whose decimal point is ',' the text "-0.5" becomes "-0,5" with that locale's minus sign.
        return text.replace('.', QLocale::system().decimalPoint())
            .replace('-', QLocale::system().negativeSign());
    }

private slots:
    void cp1251RoundTripsCyrillic() {
        const QString text = QStringLiteral("Версия ПО 2.1");
        const std::string bytes = ScreenToCp1251(text);
        // 13 bytes for 13 characters: each Cyrillic letter, space, digit and the dot take one
        // byte, so nothing was dropped or widened.
        QCOMPARE(bytes.size(), std::size_t(13));
        QCOMPARE(static_cast<unsigned char>(bytes[0]), 0xC2u);  // "В" in windows-1251
        QCOMPARE(Cp1251ToScreen(bytes), text);
    }

    // Each character that cannot be held becomes a single '?', even the emoji that QString holds
    // as two UTF-16 units.
    void cp1251ReplacesWhatItCannotHold() {
        // The euro sign exists in windows-1251 (0x88); the check mark and an emoji do not.
        QCOMPARE(ScreenToCp1251(QStringLiteral("A€✓B😀C")), std::string("A\x88?B?C"));
    }

    // Tenths are integers, so 123 shows as "12.3" with no floating-point rounding; the whole form
    // rounds half away from zero, which is why 125 gives "13" and -5 gives "-1".
    void tenthsAreShownExactly_data() {
        QTest::addColumn<qint64>("tenths");
        QTest::addColumn<QString>("oneDecimal");
        QTest::addColumn<QString>("whole");
        QTest::newRow("zero") << qint64(0) << "0.0"
                              << "0";
        QTest::newRow("level") << qint64(123) << "12.3"
                               << "12";
        QTest::newRow("half rounds away") << qint64(125) << "12.5"
                                          << "13";
        QTest::newRow("below one") << qint64(-5) << "-0.5"
                                   << "-1";
        QTest::newRow("cold") << qint64(-400) << "-40.0"
                              << "-40";
        // 4294967291 tenths is beyond 32 bits, yet it shows with no group separators from the
        // locale.
        QTest::newRow("no grouping") << qint64(4294967291) << "429496729.1"
                                     << "429496729";
    }
    void tenthsAreShownExactly() {
        QFETCH(qint64, tenths);
        QFETCH(QString, oneDecimal);
        QFETCH(QString, whole);
        QCOMPARE(FormatTenths(tenths), Local(oneDecimal));
        QCOMPARE(FormatTenthsWhole(tenths), Local(whole));
    }

    void typedNumbersUseTheLocale() {
        // value_or(0) turns a refused text into 0, so the comparison fails instead of reading an
        // empty optional.
        QCOMPARE(ParseLocaleNumber(Local("12.34")).value_or(0), 12.34);
        QVERIFY(!ParseLocaleNumber(QStringLiteral("abc")));
        QVERIFY(!ParseLocaleNumber(QString()));
        QVERIFY(!ParseLocaleNumber(QStringLiteral("inf")));
        QCOMPARE(ParseLocaleInteger(QStringLiteral("65535")).value_or(0), 65535);
        QVERIFY(!ParseLocaleInteger(QStringLiteral("12.5")));
        // 4294967296 is one past the largest 32-bit unsigned value and is refused rather than
        // wrapped.
        QVERIFY(!ParseLocaleInteger(QStringLiteral("4294967296")));
    }

    void typedReadingsAreStoredInTenths_data() {
        QTest::addColumn<int>("reading");
        QTest::addColumn<double>("typed");
        QTest::addColumn<qint64>("stored");
        // Typed values become tenths by truncation toward zero: 12.34 gives 123 and -0.25 gives
        // -2, not -3; a negative level lands in an unsigned field, so -5.0 gives -50 tenths, held
        // as 4294967296 - 50 = 4294967246.
        QTest::newRow("level truncates") << int(Reading::ProductLevel) << 12.34 << qint64(123);
        QTest::newRow("negative temperature") << int(Reading::Temperature) << -0.25 << qint64(-2);
        QTest::newRow("negative level wraps")
            << int(Reading::ProductLevel) << -5.0 << qint64(4294967246);
        QTest::newRow("layer") << int(Reading::Layer) << 150.0 << qint64(1500);
        QTest::newRow("density") << int(Reading::Density) << 600.0 << qint64(6000);
    }
    void typedReadingsAreStoredInTenths() {
        QFETCH(int, reading);
        QFETCH(double, typed);
        QFETCH(qint64, stored);
        STankParams tank = DefaultTank();
        QVERIFY(StoreTypedReading(tank, static_cast<Reading>(reading), typed));
        QCOMPARE(ReadingValue(tank, static_cast<Reading>(reading)), stored);
    }

    void numbersBeyondAnyCountOfTenthsAreRefused() {
        STankParams tank = DefaultTank();
        // The 42 set here shows that a refused value leaves the field untouched.
        tank.Hoil = 42;
        QVERIFY(!StoreTypedReading(tank, Reading::ProductLevel, 1e30));
        QVERIFY(!StoreTypedReading(tank, Reading::ProductLevel, -1e30));
        QCOMPARE(tank.Hoil, 42u);
    }

    void trackBarsStandUpright_data() {
        QTest::addColumn<int>("reading");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("wholeLabels");
        // The position counts from the top: minimum + maximum - value, so with the product at
        // 12000 tenths in 500..30000 the position is 500 + 30000 - 12000 = 18500; temperature
        // gives -400 + 500 + 123 = 223.
        QTest::newRow("product") << int(Reading::ProductLevel) << 500 << 30000 << 18500 << false;
        QTest::newRow("water stops at 250 mm")
            << int(Reading::WaterLevel) << 0 << 2500 << 2000 << false;
        QTest::newRow("temperature") << int(Reading::Temperature) << -400 << 500 << 223 << false;
        QTest::newRow("density") << int(Reading::Density) << 7000 << 9000 << 7500 << false;
        QTest::newRow("layer") << int(Reading::Layer) << 500 << 12000 << 6496 << true;
    }
    void trackBarsStandUpright() {
        QFETCH(int, reading);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, position);
        QFETCH(bool, wholeLabels);
        STankParams tank = DefaultTank();
        tank.Hsens = 30000;
        tank.Hh2o = 500;
        tank.Hoil = 12000;
        tank.Hlay1 = 6004;
        tank.T = -123;
        tank.P = 8500;
        const auto which = static_cast<Reading>(reading);
        // TrackBarValue undoes the flip, so reading back the bar's own position gives the reading
        // stored in the record.
        const TrackBarSetting bar = TrackBarFor(tank, which);
        QCOMPARE(bar.minimum, minimum);
        QCOMPARE(bar.maximum, maximum);
        QCOMPARE(bar.position, position);
        QCOMPARE(bar.minLabelTenths, qint64(minimum));
        QCOMPARE(bar.maxLabelTenths, qint64(maximum));
        QCOMPARE(bar.wholeLabels, wholeLabels);
        // The position read back is the value itself.
        QCOMPARE(TrackBarValue(bar.minimum, bar.maximum, bar.position), ReadingValue(tank, which));
    }

    void waterBarFollowsShortSensors() {
        STankParams tank = DefaultTank();
        tank.Hsens = 2400;
        // With a sensor of 2400 tenths the water bar ends at the sensor rather than at its usual
        // 2500.
        QCOMPARE(TrackBarFor(tank, Reading::WaterLevel).maximum, 2400);
    }

    void hugeUnsignedValuesNeitherOverflowNorInvert() {
        // A negative sensor height from the file is held as 4294967291.
        STankParams tank = DefaultTank();
        tank.Hsens = 4294967291u;
        tank.Hoil = 4294967291u;
        // The slider's range is capped at SliderLimit while the label keeps the full 4294967291
        // tenths; a level above the cap stands at position 0, and reading that back gives
        // SliderLimit, not the raw value.
        const TrackBarSetting bar = TrackBarFor(tank, Reading::ProductLevel);
        QCOMPARE(bar.minimum, 0);
        QCOMPARE(bar.maximum, SliderLimit);
        QCOMPARE(bar.position, 0);  // the thumb at the top, not wrapped to the bottom
        QCOMPARE(bar.maxLabelTenths, qint64(4294967291));
        QCOMPARE(TrackBarValue(bar.minimum, bar.maximum, bar.position), qint64(SliderLimit));
        // The full-range sum that the slider's own arithmetic makes must still fit an int.
        QVERIFY(qint64(bar.maximum) + bar.maximum < std::numeric_limits<int>::max());

        // Records not yet brought into their limits: the range never turns upside down.
        tank.Hh2o = 4000000000u;
        // A water height far above a product of 10 is checked only for order and containment, not
        // for exact bounds.
        tank.Hoil = 10;
        const TrackBarSetting layer = TrackBarFor(tank, Reading::Layer);
        QVERIFY(layer.minimum <= layer.maximum);
        QVERIFY(layer.position >= layer.minimum && layer.position <= layer.maximum);
    }

    void measurementWindowLimits_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("convertBefore");
        QTest::addColumn<int>("cycleBefore");
        QTest::addColumn<bool>("adopted");
        QTest::addColumn<int>("convertShown");
        QTest::addColumn<int>("cycleShown");
        // After adoption the refresh brings both times into limits: 500 rises to 1000, 65535 is
        // cut to 30000 and lifts the period to 60000, a period of 100 rises to 6000, and 1000000
        // stays. In every row the period shown is at least twice the duration shown. Text that
        // fails to parse, letters or a number beyond 32 bits, is not adopted and leaves both
        // values as they were.
        QTest::newRow("short duration")
            << DurationTag << "500" << 3000 << 6000 << true << 1000 << 6000;
        QTest::newRow("long duration raises the period")
            << DurationTag << "65535" << 3000 << 6000 << true << 30000 << 60000;
        QTest::newRow("short period") << 0 << "100" << 3000 << 9000 << true << 3000 << 6000;
        QTest::newRow("long period") << 0 << "1000000" << 3000 << 6000 << true << 3000 << 1000000;
        QTest::newRow("letters") << DurationTag << "abc" << 3000 << 7000 << false << 3000 << 7000;
        QTest::newRow("beyond 32 bits")
            << 0 << "99999999999" << 3000 << 7000 << false << 3000 << 7000;
    }
    void measurementWindowLimits() {
        QFETCH(int, tag);
        QFETCH(QString, typed);
        QFETCH(int, convertBefore);
        QFETCH(int, cycleBefore);
        QFETCH(bool, adopted);
        QFETCH(int, convertShown);
        QFETCH(int, cycleShown);
        // The settings are changed first by adoption and then by the refresh; both the returned
        // texts and the settings themselves must agree afterwards.
        SMeasurementSettings measurement{convertBefore, cycleBefore};
        SComSettings com;
        QCOMPARE(AdoptMeasurementValue(tag, ParseLocaleInteger(typed), measurement), adopted);
        const MeasurementWindowTexts shown = RefreshMeasurementWindow(measurement, com);
        QCOMPARE(shown.convertTime, convertShown);
        QCOMPARE(shown.autoCycle, cycleShown);
        QCOMPARE(measurement.ConvertTime, convertShown);
        QCOMPARE(measurement.AutoCycle, cycleShown);
    }

    void openingTheMeasurementWindowMendsThePort() {
        SMeasurementSettings measurement{500, 100};
        SComSettings com;
        // Refreshing the window alone raises port 0 to 1, and the same call lifts the too-short
        // times 500 and 100 to 1000 and 2000.
        com.ComPort = 0;
        const MeasurementWindowTexts shown = RefreshMeasurementWindow(measurement, com);
        QCOMPARE(com.ComPort, std::uint8_t(1));
        QCOMPARE(shown.convertTime, 1000);
        QCOMPARE(shown.autoCycle, 2000);
    }
};

// Runs with a core application and no GUI, since none of these rules needs a widget.
QTEST_GUILESS_MAIN(UiRulesTest)
#include "UiRulesTest.moc"
