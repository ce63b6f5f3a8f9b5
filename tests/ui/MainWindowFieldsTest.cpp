#include <QAbstractButton>

#include <limits>

#include "FieldFit.h"
#include "MainWindowFixture.h"
#include "ui/TFSystem.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// Every edit and display of the main window and of the measurement parameters window shows the
// widest value it can hold whole, in the locale the test runs in: the text the program puts
// there fits the field in the field's own font, and an edit shows it from its first character.
class MainWindowFieldsTest : public MainWindowFixture {
    Q_OBJECT

    // A number written with "." for the decimal separator, " " between groups and "-", as the
    // system locale writes it.
    static QString Localised(const QString& text) {
        const QLocale locale = QLocale::system();
        QString out;
        for (QChar c : text) {
            if (c == QLatin1Char('.')) {
                out += locale.decimalPoint();
            } else if (c == QLatin1Char(' ')) {
                out += locale.groupSeparator();
            } else if (c == QLatin1Char('-')) {
                out += locale.negativeSign();
            } else {
                out += c;
            }
        }
        return out;
    }

    void WriteTable(const QString& name, const QString& lines) {
        QFile file(folder->FilePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString(lines).replace('.', QLocale::system().decimalPoint()).toUtf8());
    }

    void CheckShownWhole(QWidget* widget, const QString& expected) {
        QVERIFY(widget);
        auto* edit = qobject_cast<QLineEdit*>(widget);
        const QString shown = edit ? edit->text() : qobject_cast<QLabel*>(widget)->text();
        QCOMPARE(shown, expected);
        const FieldFit fit = FitIn(*widget, shown);
        QVERIFY2(fit.Fits(),
                 qPrintable(widget->objectName() + ": " + shown + ", " + fit.Describe()));
        if (edit) QVERIFY2(ShowsFromItsStart(*edit), qPrintable(edit->objectName()));
    }

private slots:
    void initTestCase() { CheckTestLocale(); }

    // Tank 1 holds the largest levels a 32-bit record can hold, a volume of nine whole digits and
    // the upper limits of temperature and density; tank 2 the most negative volume and mass and
    // the lowest temperature; tank 3 the highest water level. COM255 is the port.
    void init() {
        Prepare();
        QVERIFY(folder->MapPort(MaxComPort, host->SlavePath()));
        WriteTable(QStringLiteral("full.txt"), QStringLiteral("H=1000\n100=999999.936 0\n"));
        WriteTable(QStringLiteral("water.txt"), QStringLiteral("H=3000\n0=999999.936 0\n"));
        folder->WriteIni(QStringLiteral("[COM CONFIG]\nComPort=255\n"
                                        "[TANK1]\nHsens=-1\nHoil=-1\nHlay1=-1\nHh2o=0\nHadd=-1\n"
                                        "T=500\nP=9000\nTable=%1\n"
                                        "[TANK2]\nHsens=30000\nHoil=20000\nHh2o=50\nT=-400\n"
                                        "P=9000\nTable=%2\n"
                                        "[TANK3]\nHsens=2499\nHoil=2499\nHh2o=2499\nHlay1=2499\n")
                             .arg(folder->FilePath(QStringLiteral("full.txt")),
                                  folder->FilePath(QStringLiteral("water.txt"))));
        StartWindow();
        Show();
    }
    void cleanup() { Stop(); }

    void everyFieldShowsItsWidestValueWhole_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("tank");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char* name, const char* field, int tank, const char* shown) {
            QTest::newRow(name) << QByteArray(field) << tank << QString::fromUtf8(shown);
        };
        row("product level, largest", "EditLevelNP", 1, "429496729.5");
        row("water level, largest", "EditLevelH2O", 3, "249.9");
        row("temperature, largest", "EditTemp", 1, "50.0");
        row("temperature, most negative", "EditTemp", 2, "-40.0");
        row("density, largest", "EditDens", 1, "900.0");
        row("layer, largest", "EditLayer", 1, "429496729");
        row("product bar top", "Label8", 1, "429496729.5");
        row("product bar bottom", "Label9", 3, "249.9");
        row("water bar top", "Label10", 1, "250.0");
        row("water bar bottom", "Label11", 1, "0.0");
        row("temperature bar top", "Label12", 1, "50.0");
        row("temperature bar bottom", "Label13", 1, "-40.0");
        row("density bar top", "Label14", 1, "900.0");
        row("density bar bottom", "Label15", 1, "700.0");
        row("layer bar top", "Label16", 1, "429496730");
        row("layer bar bottom", "Label17", 3, "250");
        row("water with the stand, largest", "StaticText6", 1, "429 496 729.5");
        row("reduced density, largest", "StaticText7", 1, "900.0");
        row("volume, largest", "StaticText8", 1, "999 999 936.0");
        row("volume, most negative", "StaticText8", 2, "-999 999 936.0");
        row("mass, largest", "StaticText9", 1, "899 999 936.0");
        row("mass, most negative", "StaticText9", 2, "-899 999 936.0");
        row("port, highest", "PortField", 1, "COM255");
    }
    void everyFieldShowsItsWidestValueWhole() {
        QFETCH(QByteArray, field);
        QFETCH(int, tank);
        QFETCH(QString, shown);
        QTest::mouseClick(
            Find<QAbstractButton>(QByteArray("SpeedButtonTank" + QByteArray::number(tank))),
            Qt::LeftButton);
        station->HostDispatcher().Timer1Timer();  // the results of the selected tank
        const QString expected = field == "PortField" ? shown : Localised(shown);
        CheckShownWhole(Find<QWidget>(field.constData()), expected);
    }

    void measurementWindowEditsShowTheirWidestValuesWhole() {
        state->MeasurementSettings.ConvertTime = 30000;
        state->MeasurementSettings.AutoCycle = std::numeric_limits<std::int32_t>::max();
        TFSystem window(*state);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CheckShownWhole(window.findChild<QLineEdit*>(QStringLiteral("Edit1")),
                        QStringLiteral("30000"));
        CheckShownWhole(window.findChild<QLineEdit*>(QStringLiteral("Edit2")),
                        QStringLiteral("2147483647"));
        ExpectInPlace(window);
    }

    // The wider fields neither cover one another nor reach out of the window.
    void fieldsStayApartAndInsideTheWindow() {
        ExpectInPlace(*form->centralWidget());
        ExpectInPlace(*Find<QWidget>("PanelTanks"));
        ExpectInPlace(*Find<QWidget>("PanelValues"));
    }
};

QTEST_MAIN(MainWindowFieldsTest)
#include "MainWindowFieldsTest.moc"
