#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <optional>

#include "HeadlessProcess.h"
#include "ProgramFolder.h"
#include "PtyHost.h"

namespace {

const QString FillTank1 =
    QDir(QStringLiteral(SCENARIO_EXAMPLES)).filePath(QStringLiteral("fill-tank1.json"));

// 1503.5 mm on a sensor of 3000.0 mm: room to fill.
const QString Tank1 = QStringLiteral("[TANK1]\nHsens=30000\nHoil=15035\n");

// The level in tenths of a mm that a 0x04 reply for tank 1 carries ("@000404" WWWW TT 00 FCS:
// whole mm, then tenths), or nothing for any other reply (the busy one of a measurement).
std::optional<int> LevelTenths(const std::string& reply) {
    if (reply.size() < 15 || reply.compare(0, 7, "@000404") != 0) return std::nullopt;
    bool wholeOk = false;
    bool tenthsOk = false;
    const int whole = QByteArray::fromStdString(reply.substr(7, 4)).toInt(&wholeOk, 16);
    const int tenths = QByteArray::fromStdString(reply.substr(11, 2)).toInt(&tenthsOk, 16);
    if (!wholeOk || !tenthsOk) return std::nullopt;
    return whole * 10 + tenths;
}

// A calibration table of 0.82 litres per mm from 0 to 3000 mm, read with a decimal point: 60
// m3/h makes about 20 mm/s, ten times the level rate the scenario gives a tank without a table.
QByteArray EvenTable() {
    QByteArray table = "H=3000\n";
    for (int cm = 0; cm <= 300; ++cm)
        table += QByteArray::number(cm) + '=' + QByteArray::number(cm * 10 * 0.00082, 'f', 5) +
                 " 0.00082\n";
    return table;
}

}  // namespace

// --scenario end to end: the headless program started with the example that fills tank 1, a
// host polling the level over a pseudo-terminal, and a bad file refused at the start.
class HeadlessScenarioTest : public QObject {
    Q_OBJECT

    // Polls tank 1's level from the start-up reply on; the first level the host reads above
    // `above`, with the time since the start-up reply, or nothing within timeoutMs.
    static std::optional<std::pair<int, qint64>> RiseSeen(PtyHost& host, int above, int timeoutMs) {
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < timeoutMs) {
            const std::optional<int> level = LevelTenths(host.Ask(Frame("@000400")));
            if (level && *level > above) return std::make_pair(*level, since.elapsed());
            host.Silent(100);
        }
        return std::nullopt;
    }

    void FillsForTheHost(const QString& ini, bool table) {
        ProgramFolder folder;
        PtyHost host;
        QVERIFY(folder.MapPort(1, host.SlavePath()));
        folder.WriteIni(ini);
        Headless sondrix(folder.Path(), {QStringLiteral("--scenario"), FillTank1});
        QCOMPARE(host.ReadFrame(10000), Frame("@0083029100"));
        // With the default measurement settings the first measurement ends 1 s after the start
        // (and without a host, the next 9 s after it: AutoCycle 6 s, then ConvertTime 3 s).
        const auto risen = RiseSeen(host, 15035, 10000);
        QVERIFY2(risen, qPrintable(sondrix.log));
        // One or two steps of 0.5 s: 1 or 2 mm at 2 mm/s, 10 or 20 mm through the table.
        const int rise = risen->first - 15035;
        QVERIFY2(table ? rise >= 100 : rise <= 20, qPrintable(QString::number(rise)));
        // A host that talks has its measurements when it asks for them (0x8A): the level goes
        // on rising.
        host.Write(Frame("@008A00"));
        const auto later = RiseSeen(host, risen->first, 6000);
        QVERIFY2(later, qPrintable(QString::number(risen->first)));

        QVERIFY(sondrix.WaitLog(QStringLiteral(" scenario-loaded Fill tank 1: ") + FillTank1 +
                                QStringLiteral(", 1 step\n")));
        QVERIFY(sondrix.log.contains(QStringLiteral(" scenario-started Fill tank 1\n")));
        QVERIFY(sondrix.log.contains(QStringLiteral(" process-started tank 1: product\n")));
        QVERIFY(sondrix.log.contains(QStringLiteral(" scenario-step 1/1 at 0.0 s: tanks 1\n")));
        QVERIFY(sondrix.log.contains(QStringLiteral(" scenario-finished after 0.0 s\n")));
        // Tank 1's table was read, so the flow went through it (tank 2 has none, and says so).
        QCOMPARE(sondrix.log.contains(QStringLiteral("table-not-loaded Не загружается таблица №0")),
                 !table);
        QCOMPARE(sondrix.Terminate(), 0);
        // The level it reached is the operator's value, saved as one.
        const QRegularExpressionMatch saved =
            QRegularExpression(QStringLiteral("\\nHoil=(\\d+)")).match(folder.IniText());
        QVERIFY2(saved.captured(1).toInt() >= later->first, qPrintable(folder.IniText()));
    }

private slots:
    void initTestCase() {
        // The table's numbers are read with the decimal separator of the program's locale.
        qputenv("LC_ALL", "C.UTF-8");
    }

    void fillTank1WithoutATable() { FillsForTheHost(Tank1, false); }

    void fillTank1ThroughItsTable() {
        QTemporaryDir tables;
        const QString table = tables.filePath(QStringLiteral("tank1.txt"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(EvenTable());
        file.close();
        FillsForTheHost(Tank1 + QStringLiteral("Table=") + table + QLatin1Char('\n'), true);
    }

    // A bad file ends the run before anything starts: status 64, the step and the field on
    // stderr, and no settings written.
    void aBadScenarioEndsTheRunNamingStepAndField() {
        ProgramFolder folder;
        PtyHost host;
        QVERIFY(folder.MapPort(1, host.SlavePath()));
        const QString path = folder.FilePath(QStringLiteral("bad.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"steps": [{"at": 0, "tanks": [1], "set": {"level": 10}},
                                 {"at": 2, "tanks": [1], "process": {"product": {"flow": 60}}}]})");
        file.close();
        Headless sondrix(folder.Path(), {QStringLiteral("--scenario"), path});
        QCOMPARE(sondrix.Finish(), 64);
        QVERIFY2(sondrix.log.contains(QStringLiteral(" scenario-refused ") + path +
                                      QStringLiteral(": step 2, field \"process.product.flow\": "
                                                     "unknown field")),
                 qPrintable(sondrix.log));
        QVERIFY(!sondrix.log.contains(QStringLiteral(" started ")));
        QVERIFY(!QFile::exists(folder.FilePath(QStringLiteral("Sondrix.ini"))));
        QVERIFY(host.Silent(300));

        Headless missing(folder.Path(), {QStringLiteral("--scenario"),
                                         folder.FilePath(QStringLiteral("none.json"))});
        QCOMPARE(missing.Finish(), 64);
        QVERIFY(missing.log.contains(QStringLiteral("none.json: no such file")));
    }
};

QTEST_GUILESS_MAIN(HeadlessScenarioTest)
#include "HeadlessScenarioTest.moc"
