/*
 * Fills two tank records so the sensor parameters window has its widest and its most negative
 * values to show, then checks each edit's text against the expected rendering, that the text fits
 * the edit, and that it is shown from its first character. FillTanks runs right after Start in
 * init, so every test gets a new window and state. Each data row names an edit column, a sensor
 * count and a tank, and the test expands these into edit names. Typed values go through the same
 * check after Return, and a last test checks where the window and both panels are placed.
 */
#include <limits>

#include "FieldFit.h"
#include "TankWindowFixture.h"
#include "station/Cp1251.h"
#include "ui/SensorFields.h"

using namespace model;
using namespace hostlink;
using namespace station;
using namespace ui;

// Every edit of the sensor parameters window shows the widest value it can hold whole, in the
// locale the test runs in: the text the window puts there fits the edit in the edit's own font,
// and the edit shows it from its first character. Temperatures and densities are held within
// the limits the window keeps; heights, corrections and identifiers take their whole range.
class TankWindowFieldsTest : public TankWindowFixture {
    Q_OBJECT

    static constexpr std::uint32_t Largest = std::numeric_limits<std::uint32_t>::max();
    // Tank numbers as Tank() takes them, counted from 1: tank 1 holds the largest values and tank
    // 2 the most negative temperatures.
    static constexpr int WidestValues = 1;
    static constexpr int MostNegativeValues = 2;

    QString widestId_;
    QString widestVersion_;
    QString widestCopyright_;

    // A number written with "." and "-", as the system locale writes it.
    static QString Local(QString text) {
        // For example, "-40.0" becomes "-40,0" in a locale whose decimal point is a comma, and the
        // minus is also swapped for the locale's sign.
        return text.replace('.', QLocale::system().decimalPoint())
            .replace('-', QLocale::system().negativeSign());
    }

    void FillTanks() {
        // The widest character is measured in the edit's own font, so the widest text depends on
        // the font the test runs with. IDs may use hex digits only, while the text members may
        // also use Latin and Cyrillic capitals.
        const QChar hex = WidestCharacter(*Edit("EditIdDt1"), QStringLiteral("0123456789ABCDEF"));
        const QChar letter = WidestCharacter(
            *Edit("EditCopyright"),
            QStringLiteral(
                "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
        widestId_ = QString(16, hex);
        widestVersion_ = QString(10, letter);
        widestCopyright_ = QString(24, letter);

        STankParams& widest = Tank(WidestValues);
        // Unsigned heights and corrections take their top value, 4294967295, and the edits that
        // show tenths render it as 429496729.5.
        widest.HT.fill(Largest);
        widest.HP.fill(Largest);
        widest.IDT.fill(ParseTypedSensorId(widestId_));
        widest.IDP.fill(ParseTypedSensorId(widestId_));
        // Temperatures and densities are stored in tenths, so 500 reads "50.0" and 9000 reads
        // "900.0", the upper limits the window keeps.
        widest.Tn.fill(500);
        widest.TPn.fill(500);
        widest.Padd.fill(Largest);
        widest.Pn.fill(9000);
        widest.Hsens = Largest;
        widest.Hadd = Largest;
        widest.Version = ScreenToCp1251(widestVersion_);
        widest.Copyright = ScreenToCp1251(widestCopyright_);

        // -400 tenths reads as "-40.0", the lowest temperature the window keeps, and this is set
        // in tank 2 only.
        Tank(MostNegativeValues).Tn.fill(-400);
        Tank(MostNegativeValues).TPn.fill(-400);
    }

    // Three conditions must hold: the text is exactly the expected one, FitInEdit reports a fit (a
    // failure names the edit, the text and FitInEdit's own description), and the edit shows its
    // text from the start.
    void CheckShownWhole(QLineEdit* edit, const QString& expected) {
        QVERIFY(edit);
        QCOMPARE(edit->text(), expected);
        const FieldFit fit = FitInEdit(*edit, edit->text());
        QVERIFY2(fit.Fits(),
                 qPrintable(edit->objectName() + ": " + edit->text() + ", " + fit.Describe()));
        QVERIFY2(ShowsFromItsStart(*edit), qPrintable(edit->objectName()));
    }

private slots:
    void initTestCase() { CheckTestLocale(); }
    // Start builds a fresh window and state before FillTanks writes into them, and cleanup's Stop
    // tears them down, so no test sees another test's typing.
    void init() {
        Start();
        FillTanks();
    }
    void cleanup() { Stop(); }

    void everyEditShowsItsWidestValueWhole_data() {
        QTest::addColumn<QString>("column");  // the edit's name less the sensor number
        QTest::addColumn<int>("sensors");     // 0 for a single edit
        QTest::addColumn<int>("tank");
        QTest::addColumn<QString>("shown");  // "id", "version", "copyright": the widest letters
        const auto row = [](const char* name, const char* column, int sensors, int tank,
                            const char* shown) {
            QTest::newRow(name) << QString::fromLatin1(column) << sensors << tank
                                << QString::fromLatin1(shown);
        };
        row("thermometer height, largest", "EditHdt", 8, WidestValues, "4294967295");
        row("thermometer ID, widest", "EditIdDt", 8, WidestValues, "id");
        row("thermometer temperature, largest", "EditTn", 8, WidestValues, "50.0");
        row("thermometer temperature, most negative", "EditTn", 8, MostNegativeValues, "-40.0");
        row("densitometer height, largest", "EditHdp", 3, WidestValues, "4294967295");
        row("densitometer ID, widest", "EditIdDp", 3, WidestValues, "id");
        // The correction and the two single heights are shown in tenths, so the largest unsigned
        // value reads 429496729.5.
        row("density correction, largest", "EditPadd", 3, WidestValues, "429496729.5");
        row("densitometer temperature, largest", "EditTPn", 3, WidestValues, "50.0");
        row("densitometer temperature, most negative", "EditTPn", 3, MostNegativeValues, "-40.0");
        row("density, largest", "EditPn", 3, WidestValues, "900.0");
        row("sensor height, largest", "EditHsens", 0, WidestValues, "429496729.5");
        row("stand height, largest", "EditHadd", 0, WidestValues, "429496729.5");
        row("version of the widest letter", "EditVersion", 0, WidestValues, "version");
        row("copyright of the widest letter", "EditCopyright", 0, WidestValues, "copyright");
    }
    void everyEditShowsItsWidestValueWhole() {
        QFETCH(QString, column);
        QFETCH(int, sensors);
        QFETCH(int, tank);
        QFETCH(QString, shown);
        // A marker picks the widest text built in FillTanks; any other value is a number and is
        // turned into the locale's writing.
        const QString expected = shown == "id"          ? widestId_
                                 : shown == "version"   ? widestVersion_
                                 : shown == "copyright" ? widestCopyright_
                                                        : Local(shown);
        Show();
        Select(tank);
        QStringList names;
        // For example, "EditHdt" with 8 sensors checks EditHdt1 to EditHdt8, while a single edit
        // (sensors 0) is checked under the column name itself.
        for (int n = 1; n <= sensors; ++n)
            names << column + QString::number(n);
        if (sensors == 0) names << column;
        for (const QString& name : names)
            CheckShownWhole(Edit(name), expected);
    }

    // Negative numbers typed into unsigned fields come back as their 32-bit pattern.
    void typedNegativesShowWhole_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // -5 held as 32 bits is 4294967296 - 5 = 4294967291.
        QTest::newRow("height") << "EditHdp1"
                                << "-5"
                                << "4294967291";
        // In tenths -5 is -50, whose pattern 4294967246 reads 429496724.6; likewise -0.1 is -1,
        // giving 4294967295 and so 429496729.5.
        QTest::newRow("correction") << "EditPadd2"
                                    << "-5"
                                    << "429496724.6";
        QTest::newRow("stand height") << "EditHadd"
                                      << "-0.1"
                                      << "429496729.5";
        QTest::newRow("sensor height") << "EditHsens"
                                       << "-0.1"
                                       << "429496729.5";
        // Density does not come back as a pattern: the expected text is the top of the range the
        // window keeps, 900.0.
        QTest::newRow("density, limited") << "EditPn3"
                                          << "-5"
                                          << "900.0";
    }
    void typedNegativesShowWhole() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Show();
        // All typed rows go to tank 3, which FillTanks leaves untouched.
        Select(3);
        Type(Edit(edit), Local(typed), Qt::Key_Return);
        CheckShownWhole(Edit(edit), Local(shown));
    }

    void fieldsStayApartAndInsideTheWindow() {
        ExpectInPlace(*window);
        ExpectInPlace(*Find<QWidget>("Panel1"));
        ExpectInPlace(*Find<QWidget>("Panel2"));
    }
};

QTEST_MAIN(TankWindowFieldsTest)
#include "TankWindowFieldsTest.moc"
