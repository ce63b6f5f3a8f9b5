/*
 * Tests editing in the sensor parameters window the way an operator does it, with the same
 * TankWindowFixture and a fresh fixture per slot. The checks cover object names, captions and
 * geometry; the tab order; how Enter converts, limits and stores a value; what happens to text
 * that does not convert or an edit left without Enter; sensor identifier parsing; and text lengths
 * and code page. They also cover the tank buttons and the refresh after a record changes. Numbers
 * are typed through Local, so they carry the system locale's decimal point and minus sign.
 * StoredField maps an edit's Tag to the record member it should change.
 */
#include <QLabel>
#include <QPushButton>

#include "TankWindowFixture.h"
#include "ui/SensorFields.h"

using namespace model;
using namespace hostlink;
using namespace ui;

// Editing in the sensor parameters window as the operator does it: typing, Enter, leaving an
// edit, the tank buttons.
class TFTankTest : public TankWindowFixture {
    Q_OBJECT

private slots:
    void init() { Start(); }
    void cleanup() { Stop(); }

    void layoutCaptionsAndTags() {
        QCOMPARE(window->objectName(), QStringLiteral("FTank"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Параметры ДУ"));
        QCOMPARE(window->toolTip(), QStringLiteral("Параметры ДУ и данные точечных замеров"));
        QCOMPARE(window->size(), QSize(858, 308));  // wide enough for 32-bit values
        QCOMPARE(window->findChild<QWidget*>("Panel1")->geometry(), QRect(0, 0, 858, 46));
        QCOMPARE(window->findChild<QWidget*>("Panel2")->geometry(), QRect(0, 46, 858, 262));
        for (int n = 1; n <= TankCount; ++n) {
            const auto* button =
                window->findChild<QToolButton*>(QStringLiteral("SpeedButton%1").arg(n));
            QVERIFY(button);
            QCOMPARE(button->text(), QString::number(n));
            // The caption is the 1-based tank number, while the Tag is the zero-based index.
            QCOMPARE(button->property("Tag").toInt(), n - 1);
            // Only tank 1's button starts checked.
            QCOMPARE(button->isChecked(), n == 1);
        }
        QCOMPARE(window->findChild<QPushButton*>("Button1")->text(),
                 QStringLiteral("Применить для всех"));
        QCOMPARE(window->findChild<QPushButton*>("Button2")->text(), QStringLiteral("..."));
        QVERIFY(window->findChild<QLabel*>("StaticText13"));

        // Every expected caption must appear on some label; extra labels are allowed.
        QStringList captions;
        for (const QLabel* label : window->findChildren<QLabel*>())
            captions << label->text();
        const QStringList expected =
            QStringLiteral(
                "Резервуар №|Термометры|Плотномеры|№|Hdt|ID DT|Tn|Hdp|ID DP|Padd|TPn|Pn|"
                "мм|град|кг/м3|Версия ПО (10 символов)|Копирайт (24 символа)|"
                "Высота датчика (мм)|Высота подставки (мм)|Калибр. таблица")
                .split('|');
        for (const QString& caption : expected) {
            QVERIFY2(captions.contains(caption), qPrintable(caption));
        }

        // One edit per field, found by its Tag, and nothing else in the panel.
        const auto edits = window->findChild<QWidget*>("Panel2")->findChildren<QLineEdit*>();
        // The panel holds exactly SensorFieldCount line edits, and each tag from SensorFieldTags
        // must resolve to one of them.
        QCOMPARE(edits.size(), SensorFieldCount);
        for (int tag : SensorFieldTags())
            QVERIFY2(window->FindEditByTag(tag), qPrintable(QString::number(tag)));
        // The tens digit of a tag picks the column and the units digit the sensor index. So 8 is
        // past the eight thermometers (indices 0 to 7), 33 is past the three densitometers (30 to
        // 32), and 104 follows the last fixed tag, 103.
        QCOMPARE(window->FindEditByTag(8), nullptr);
        QCOMPARE(window->FindEditByTag(33), nullptr);
        QCOMPARE(window->FindEditByTag(104), nullptr);
        // Tag 7 is column 0, index 7, which is thermometer 8; tag 52 is column 5, index 2, which
        // is Padd of densitometer 3.
        QCOMPARE(window->FindEditByTag(7), Edit("EditHdt8"));
        QCOMPARE(window->FindEditByTag(10), Edit("EditIdDt1"));
        QCOMPARE(window->FindEditByTag(52), Edit("EditPadd3"));
        QCOMPARE(window->FindEditByTag(70), Edit("EditPn1"));
        QCOMPARE(window->FindEditByTag(102), Edit("EditHsens"));

        // Rows run from the highest sensor number at the top down to sensor 1.
        QVERIFY(Edit("EditTn8")->y() < Edit("EditTn1")->y());
        QVERIFY(Edit("EditPn3")->y() < Edit("EditPn1")->y());
    }

    void tabOrderRunsThroughTheTextsThenTheColumns() {
        // The order is the four text and height edits, then each thermometer column from sensor 8
        // down to 1, then each densitometer column from 3 down to 1, then the two buttons,
        // wrapping back to EditVersion.
        QStringList expected = {"EditVersion", "EditCopyright", "EditHsens", "EditHadd"};
        for (const char* column : {"Hdt", "IdDt", "Tn"}) {
            for (int n = 8; n >= 1; --n)
                expected << QStringLiteral("Edit%1%2").arg(column).arg(n);
        }
        for (const char* column : {"Hdp", "IdDp", "Padd", "TPn", "Pn"}) {
            for (int n = 3; n >= 1; --n)
                expected << QStringLiteral("Edit%1%2").arg(column).arg(n);
        }
        expected << QStringLiteral("Button2") << QStringLiteral("Button1")
                 << QStringLiteral("EditVersion");

        Show();
        // Showing the window puts focus on EditVersion.
        QCOMPARE(QApplication::focusWidget(), Edit("EditVersion"));
        QStringList visited = {QApplication::focusWidget()->objectName()};
        // The loop starts at 1 because the first entry is the focus before any Tab.
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    // Each row is a tag, the text typed, the stored integer and the text shown after Enter.
    // Temperatures and densities are kept in tenths and clipped: "60" becomes 500, shown as 50.0,
    // and extra decimals are cut toward zero, so "-0.25" becomes -2. Negative values in unsigned
    // fields wrap modulo 2^32: Padd -1.5 is -15, stored as 4294967296 - 15 = 4294967281. The
    // sensor height has a floor of 125.0 mm (1250), and thermometer heights are whole millimetres.
    void enterTakesTheValueOverAndLimitsIt_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("temperature") << 20 << "25.5" << qint64(255) << "25.5";
        QTest::newRow("temperature limited") << 22 << "60" << qint64(500) << "50.0";
        QTest::newRow("cold limited") << 61 << "-45" << qint64(-400) << "-40.0";
        QTest::newRow("decimals dropped") << 27 << "12.34" << qint64(123) << "12.3";
        QTest::newRow("toward zero") << 62 << "-0.25" << qint64(-2) << "-0.2";
        QTest::newRow("density limited") << 70 << "950" << qint64(9000) << "900.0";
        QTest::newRow("negative correction") << 50 << "-1.5" << qint64(4294967281) << "429496728.1";
        QTest::newRow("sensor height") << 102 << "1000" << qint64(10000) << "1000.0";
        QTest::newRow("sensor height limited") << 102 << "100" << qint64(1250) << "125.0";
        QTest::newRow("stand height") << 103 << "150.5" << qint64(1505) << "150.5";
        QTest::newRow("thermometer height") << 0 << "1200" << qint64(1200) << "1200";
        QTest::newRow("negative height") << 31 << "-5" << qint64(4294967291) << "4294967291";
    }
    void enterTakesTheValueOverAndLimitsIt() {
        QFETCH(int, tag);
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        Show();
        // The edits go to tank 4, while tank 1 must stay equal to the default record.
        Select(4);
        Type(window->FindEditByTag(tag), Local(typed), Qt::Key_Return);
        QCOMPARE(StoredField(Tank(4), tag), stored);
        QCOMPARE(window->FindEditByTag(tag)->text(), Local(shown));
        // A successful Enter moves focus off the edit.
        QVERIFY(QApplication::focusWidget() != window->FindEditByTag(tag));
        QCOMPARE(StoredField(Tank(1), tag), StoredField(DefaultTank(), tag));
        QVERIFY(messages.isEmpty());
    }

    void enterMovesAlongTheTabOrder() {
        Show();
        Type(Edit("EditTn1"), Local("20"), Qt::Key_Return);
        // Enter moves focus like Tab: after EditTn1 comes the first densitometer edit, and after
        // the last edit comes Button2, without closing the window.
        QCOMPARE(QApplication::focusWidget(), Edit("EditHdp3"));
        Type(Edit("EditPn1"), Local("800"), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), window->findChild<QPushButton*>("Button2"));
        QVERIFY(window->isVisible());
    }

    // The text shown for a stored value must convert back to the same value, so confirming it with
    // Enter changes nothing: 15000 is shown as 1500.0 and stays 15000.
    void shownHeightsCanBeConfirmedUnchanged() {
        Tank(1).Hsens = 15000;
        Tank(1).HT[4] = 1200;
        Show();
        for (const char* name : {"EditHsens", "EditHdt5"}) {
            Edit(name)->setFocus();
            QTest::keyClick(Edit(name), Qt::Key_Return);
        }
        QCOMPARE(Tank(1).Hsens, 15000u);
        QCOMPARE(Edit("EditHsens")->text(), Local("1500.0"));
        QCOMPARE(Tank(1).HT[4], 1200u);
        QCOMPARE(Edit("EditHdt5")->text(), QStringLiteral("1200"));
    }

    // Each row names an edit and a text it cannot convert: letters, an empty text, decimals in a
    // whole-number field, a value beyond 32 bits, and trailing letters in the sensor height.
    void textsThatDoNotConvertStoreNothing_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        const auto row = [](const char* name, const char* edit, const char* typed) {
            QTest::newRow(name) << QString::fromLatin1(edit) << QString::fromLatin1(typed);
        };
        row("letters", "EditTn1", "abc");
        row("empty", "EditPadd2", "");
        row("decimals in a whole number", "EditHdt1", "1200.5");
        row("beyond 32 bits", "EditHadd", "1e11");
        row("letters in the sensor height", "EditHsens", "12x");
    }
    void textsThatDoNotConvertStoreNothing() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        Tank(1).Tn[0] = 123;
        Tank(1).Padd[1] = 45;
        Tank(1).HT[0] = 700;
        Tank(1).Hadd = 900;
        // Known values in every tried field let any change show, and an Hsens of 20000 lies above
        // the 1250 floor, so leaving an edit does not clip it.
        Tank(1).Hsens = 20000;
        const STankParams before = Tank(1);
        Show();
        const QString shownBefore = Edit(edit)->text();
        Type(Edit(edit), Local(typed), Qt::Key_Return);
        QVERIFY(Tank(1) == before);
        QCOMPARE(Edit(edit)->text(), shownBefore);
        // When the conversion fails, focus stays on the edit and no message is shown.
        QCOMPARE(QApplication::focusWidget(), Edit(edit));
        QVERIFY(messages.isEmpty());
    }

    void leavingWithoutEnterDiscardsTheTextAndLimits() {
        Tank(1).Tn[0] = 155;  // Hsens 0, as loaded: the limit applies once an edit is left
        Show();
        // Tab leaves without Enter, so the typed text is thrown away: Tn keeps 155 and the edit
        // shows 15.5 again.
        Type(Edit("EditTn1"), Local("33.3"), Qt::Key_Tab);
        QCOMPARE(Tank(1).Tn[0], 155);
        QCOMPARE(Edit("EditTn1")->text(), Local("15.5"));
        // Leaving the edit also applies the sensor height floor to the loaded 0.
        QCOMPARE(Tank(1).Hsens, 1250u);

        // Text set without Enter and then left by a mouse click is thrown away as well: Hadd stays
        // 0 and is shown as 0.0.
        Edit("EditHadd")->setText(Local("99"));
        QTest::mouseClick(Edit("EditPn2"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), Edit("EditPn2"));
        QCOMPARE(Tank(1).Hadd, 0u);
        QCOMPARE(Edit("EditHadd")->text(), Local("0.0"));
    }

    void sensorIdRoundTripsAndInvalidIdsAreNotCounted() {
        Show();
        Type(Edit("EditIdDt1"), QStringLiteral("00A1B2C3D4E5F601"), Qt::Key_Return);
        QCOMPARE(Tank(1).IDT[0], (SensorId{0x00, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x01}));
        QCOMPARE(Edit("EditIdDt1")->text(), QStringLiteral("00A1B2C3D4E5F601"));

        Type(Edit("EditIdDt2"), QStringLiteral("01A1B2C3D4E5F601"), Qt::Key_Return);
        Type(Edit("EditIdDt3"), QStringLiteral("FFA1B2C3D4E5F601"), Qt::Key_Return);
        // A short identifier is padded with zeros to 16 hex digits.
        Type(Edit("EditIdDp1"), QStringLiteral("7F"), Qt::Key_Return);
        Type(Edit("EditIdDp2"), QStringLiteral("FF00000000000001"), Qt::Key_Return);
        QCOMPARE(Edit("EditIdDp1")->text(), QStringLiteral("7F00000000000000"));
        QCOMPARE(Tank(1).NumDT, 0);  // counted only when the window closes
        QVERIFY(window->close());
        // Of the three thermometer identifiers and the two densitometer identifiers typed, the
        // close counts one of each.
        QCOMPARE(Tank(1).NumDT, 1);
        QCOMPARE(Tank(1).NumDP, 1);
    }

    void sensorIdFollowsTheGaugesFormula_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Each row is the typed text and the eight bytes expected. Each pair of characters makes
        // one byte, high digit first; missing characters count as '0' and characters past 16 are
        // dropped. A character's digit value follows the formula, not strict hex: "0G" gives 0 *
        // 16 + 16 = 0x10, and "0g" gives 0 * 16 + 48 = 0x30.
        QTest::newRow("hex") << "00A1B2C3D4E5F601" << QByteArray::fromHex("00A1B2C3D4E5F601");
        QTest::newRow("short text padded with 0")
            << "1A2" << QByteArray::fromHex("1A20000000000000");
        QTest::newRow("empty") << "" << QByteArray(8, '\0');
        QTest::newRow("lower case a to f are hex")
            << "1a2b3c4d5e6f0fab" << QByteArray::fromHex("1A2B3C4D5E6F0FAB");
        QTest::newRow("G is 16") << "0G" << QByteArray::fromHex("1000000000000000");
        QTest::newRow("lower case g is 48") << "0g" << QByteArray::fromHex("3000000000000000");
        QTest::newRow("beyond 16 ignored")
            << "0102030405060708FF" << QByteArray::fromHex("0102030405060708");
    }
    void sensorIdFollowsTheGaugesFormula() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const SensorId id = ParseTypedSensorId(text);
        // The comparison is on the raw eight bytes of the identifier.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(id.data()), 8), bytes);
    }

    void lowerCaseHexIsTakenLikeUpperCase_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("thermometer") << "EditIdDt1"
                                     << "011a2b3c4d5e6f70"
                                     << "011A2B3C4D5E6F70";
        QTest::newRow("densitometer, mixed case") << "EditIdDp2"
                                                  << "aBcDeF0123456789"
                                                  << "ABCDEF0123456789";
        QTest::newRow("short") << "EditIdDt8"
                               << "ff1"
                               << "FF10000000000000";
    }
    void lowerCaseHexIsTakenLikeUpperCase() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Show();
        // Hex identifiers are typed as they are, without Local, because they do not depend on the
        // locale.
        Type(Edit(edit), typed, Qt::Key_Return);
        const int tag = Edit(edit)->property("Tag").toInt();
        // The tens digit of the edit's Tag chooses the thermometer or the densitometer array, and
        // the units digit chooses the sensor index.
        const SensorId stored =
            tag / 10 == ThermometerIdGroup ? Tank(1).IDT[tag % 10] : Tank(1).IDP[tag % 10];
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(stored.data()), 8),
                 QByteArray::fromHex(shown.toLatin1()));
        QCOMPARE(Edit(edit)->text(), shown);
        QVERIFY(QApplication::focusWidget() != Edit(edit));
    }

    void textsKeepTheirLengthsAndCodePage() {
        Show();
        Type(Edit("EditCopyright"), QStringLiteral("Системы измерительные MERVA"), Qt::Key_Return);
        QCOMPARE(Tank(1).Copyright.size(), std::size_t(24));
        QCOMPARE(Edit("EditCopyright")->text(), QStringLiteral("Системы измерительные ME"));
        QCOMPARE(static_cast<unsigned char>(Tank(1).Copyright[0]), 0xD1u);  // "С" in windows-1251

        Type(Edit("EditCopyright"), QStringLiteral("123456789012345678901234567890"),
             Qt::Key_Return);
        QCOMPARE(Tank(1).Copyright, std::string("123456789012345678901234"));

        Type(Edit("EditVersion"), QStringLiteral("v2"), Qt::Key_Return);
        // Version is padded with spaces to 10 characters, and Enter on it moves focus to
        // EditCopyright.
        QCOMPARE(Tank(1).Version, std::string("v2        "));
        QCOMPARE(QApplication::focusWidget(), Edit("EditCopyright"));
    }

    void tankButtonsShowTheirTankAndTheSelectionSurvives() {
        Tank(2).Tn[7] = -123;
        Tank(2).Table = "/tanks/two.txt";
        Show();
        // Button 2 selects zero-based tank index 1, whose values and table path are then shown.
        Select(2);
        QCOMPARE(window->SelectedTank(), 1);
        QCOMPARE(Edit("EditTn8")->text(), Local("-12.3"));
        QCOMPARE(window->findChild<QLabel*>("StaticText13")->text(),
                 QStringLiteral("/tanks/two.txt"));
        // Hiding and showing the window again keeps the selected tank.
        window->hide();
        window->show();
        QCOMPARE(window->SelectedTank(), 1);
        QCOMPARE(Edit("EditTn8")->text(), Local("-12.3"));
    }

    void aHostWriteShowsAtTheNextRefresh() {
        Show();
        // These changes to the record are not shown until the next refresh, which the Enter below
        // causes: Hadd 4321 then shows as 432.1.
        Tank(1).Hadd = 4321;  // as a host write changes the record while the window is open
        Tank(1).IDP[2] = {0x10, 0, 0, 0, 0, 0, 0, 0x99};
        Type(Edit("EditTn1"), Local("10"), Qt::Key_Return);
        QCOMPARE(Edit("EditHadd")->text(), Local("432.1"));
        QCOMPARE(Edit("EditIdDp3")->text(), QStringLiteral("1000000000000099"));
    }
};

QTEST_MAIN(TFTankTest)
#include "TFTankTest.moc"
