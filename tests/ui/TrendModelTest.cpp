#include <QTest>

#include <string>
#include <vector>

#include "hostlink/Codec.h"
#include "ui/TrendModel.h"

using namespace model;
using namespace hostlink;
using namespace ui;

namespace {

std::string Frame(std::string body) {
    FinishReply(body);
    return body;
}

constexpr std::int64_t Minute = 60 * 1000;
constexpr unsigned LevelBit = 1u << static_cast<int>(TrendQuantity::Level);
constexpr unsigned WaterBit = 1u << static_cast<int>(TrendQuantity::Water);
constexpr unsigned TemperatureBit = 1u << static_cast<int>(TrendQuantity::Temperature);
constexpr unsigned DensityBit = 1u << static_cast<int>(TrendQuantity::Density);

TrendValues Values(double level, double water = 10.0, double t = 15.0, double p = 850.0) {
    return {level, water, t, p};
}

using Points = std::vector<TrendPoint>;

}  // namespace

// The trend plot's data without a chart: samples in, series out.
class TrendModelTest : public QObject {
    Q_OBJECT

private slots:
    // The operator's values make the lines, the measured snapshots the points, each of its own
    // quantity; a run of equal values keeps only its ends.
    void linesAndPoints() {
        TrendModel model;
        model.AddValues(0, 1000, Values(100.0, 10.0, 15.0, 850.0));
        model.AddValues(0, 2000, Values(101.0, 10.5, 15.2, 850.0));
        model.AddMeasured(0, 2500, Values(101.0, 10.5, 15.2, 850.0));
        model.AddValues(0, 3000, Values(102.0, 11.0, 15.4, 850.0));
        QCOMPARE(model.Line(0, TrendQuantity::Level),
                 (Points{{1000, 100}, {2000, 101}, {3000, 102}}));
        QCOMPARE(model.Line(0, TrendQuantity::Water),
                 (Points{{1000, 10.0}, {2000, 10.5}, {3000, 11.0}}));
        QCOMPARE(model.Line(0, TrendQuantity::Temperature).back(), (TrendPoint{3000, 15.4}));
        QCOMPARE(model.Points(0, TrendQuantity::Level), (Points{{2500, 101.0}}));
        QCOMPARE(model.Points(0, TrendQuantity::Density), (Points{{2500, 850.0}}));
        QVERIFY(model.Line(1, TrendQuantity::Level).empty());

        // Standing still for a minute: the line reaches the newest sample with no new point.
        for (std::int64_t t = 4000; t <= 64000; t += 1000)
            model.AddValues(0, t, Values(102.0, 11.0, 15.4, 850.0));
        QCOMPARE(model.Line(0, TrendQuantity::Level),
                 (Points{{1000, 100}, {2000, 101}, {3000, 102}, {64000, 102}}));
    }

    // A snapshot taken before the plot opened is what the host is answered from, but no point.
    void aHiddenSnapshotDrawsNothing() {
        TrendModel model;
        model.AddMeasured(2, 0, Values(50.0), false);
        QVERIFY(model.Points(2, TrendQuantity::Level).empty());
        model.AddHostRead(100, {2, LevelBit});
        QCOMPARE(model.Marks(2, TrendQuantity::Level), (Points{{100, 50.0}}));
    }

    // A read is marked at the value of the snapshot the host was answered from, on the charts of
    // the quantities it read, even when it is taken in after a later snapshot.
    void hostReadsAreMarkedAtTheValueTheHostGot() {
        TrendModel model;
        QVERIFY(model.Marks(0, TrendQuantity::Level).empty());
        model.AddHostRead(500, {0, LevelBit});  // before any snapshot: not marked
        model.AddMeasured(0, 1000, Values(100.0, 10.0, 15.0, 850.0));
        model.AddMeasured(0, 7000, Values(160.0, 12.0, 16.0, 851.0));
        model.AddHostRead(3000, {0, LevelBit | TemperatureBit});
        model.AddHostRead(7000, {0, WaterBit});
        model.AddHostRead(8000, {0, DensityBit});
        model.AddHostRead(8000, {5, LevelBit});  // tank 6 has no snapshot
        QCOMPARE(model.Marks(0, TrendQuantity::Level), (Points{{3000, 100.0}}));
        QCOMPARE(model.Marks(0, TrendQuantity::Temperature), (Points{{3000, 15.0}}));
        QCOMPARE(model.Marks(0, TrendQuantity::Water), (Points{{7000, 12.0}}));
        QCOMPARE(model.Marks(0, TrendQuantity::Density), (Points{{8000, 851.0}}));
        QVERIFY(model.Marks(5, TrendQuantity::Level).empty());
    }

    // Samples older than the window go; the line keeps one sample before the window's start and
    // begins at the edge with the value it had there.
    void oldSamplesAreDropped() {
        TrendModel model(10 * Minute);
        model.AddMeasured(0, 0, Values(0.0));
        for (std::int64_t m = 0; m <= 12; ++m)
            model.AddValues(0, m * Minute, Values(static_cast<double>(m * 10)));
        model.AddMeasured(0, 1 * Minute, Values(10.0));
        model.AddMeasured(0, 6 * Minute, Values(60.0));
        model.AddHostRead(1 * Minute, {0, LevelBit});
        model.AddHostRead(6 * Minute, {0, LevelBit});
        const std::size_t before = model.SampleCount(0);

        model.DropBefore(12 * Minute + 30 * 1000);  // the window starts at 2:30
        const Points line = model.Line(0, TrendQuantity::Level);
        QCOMPARE(line.size(), 11u);  // 2:30 (moved), 3:00 .. 12:00
        QCOMPARE(line.front(), (TrendPoint{2 * Minute + 30 * 1000, 25.0}));
        QCOMPARE(line[1], (TrendPoint{3 * Minute, 30.0}));
        QCOMPARE(line.back(), (TrendPoint{12 * Minute, 120.0}));
        QCOMPARE(model.Points(0, TrendQuantity::Level), (Points{{6 * Minute, 60.0}}));
        QCOMPARE(model.Marks(0, TrendQuantity::Level), (Points{{6 * Minute, 60.0}}));
        QVERIFY(model.SampleCount(0) < before);

        // A read right at the window's start still finds the snapshot it was answered from.
        model.AddHostRead(2 * Minute + 40 * 1000, {0, LevelBit});
        QCOMPARE(model.Marks(0, TrendQuantity::Level).front(),
                 (TrendPoint{2 * Minute + 40 * 1000, 10.0}));

        // Nothing new for a long time: one sample each stays, so that the line still shows.
        model.DropBefore(60 * Minute);
        QCOMPARE(model.Line(0, TrendQuantity::Level), (Points{{50 * Minute, 120.0}}));
        QVERIFY(model.Points(0, TrendQuantity::Level).empty());
        QVERIFY(model.Marks(0, TrendQuantity::Level).empty());
        QCOMPARE(model.SampleCount(0), 2u);  // the last line sample and the last snapshot

        model.Clear();
        QCOMPARE(model.SampleCount(0), 0u);
    }

    // Each tank has its own series: picking another tank shows its recent past at once.
    void eachTankHasItsOwnSeries() {
        TrendModel model;
        for (int tank = 0; tank < TankCount; ++tank) {
            model.AddValues(tank, 1000, Values(tank * 100.0));
            model.AddMeasured(tank, 1500, Values(tank * 100.0 + 1));
        }
        model.AddHostRead(2000, {3, LevelBit});
        for (int tank : {0, 3, 15}) {
            QCOMPARE(model.Line(tank, TrendQuantity::Level), (Points{{1000, tank * 100.0}}));
            QCOMPARE(model.Points(tank, TrendQuantity::Level), (Points{{1500, tank * 100.0 + 1}}));
            QCOMPARE(model.Marks(tank, TrendQuantity::Level).size(), tank == 3 ? 1u : 0u);
        }
        QVERIFY(model.Line(16, TrendQuantity::Level).empty());
        QVERIFY(model.Line(-1, TrendQuantity::Level).empty());
    }

    // Which requests read which tank, and what.
    void readOf_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("tank");  // -1: not a read the plot marks
        QTest::addColumn<unsigned>("quantities");
        QTest::newRow("level") << "@000400" << 0 << LevelBit;
        QTest::newRow("level, tank 16") << "@0F0400" << 15 << LevelBit;
        QTest::newRow("water") << "@020500" << 2 << WaterBit;
        QTest::newRow("temperature") << "@030600" << 3 << TemperatureBit;
        QTest::newRow("thermometer") << "@03070101" << 3 << TemperatureBit;
        QTest::newRow("densitometer temperature") << "@0A0F0100" << 10 << TemperatureBit;
        QTest::newRow("density") << "@040800" << 4 << DensityBit;
        QTest::newRow("reduced density") << "@040900" << 4 << DensityBit;
        QTest::newRow("densitometer") << "@040A0101" << 4 << DensityBit;
        QTest::newRow("volume") << "@051000" << 5 << LevelBit;
        QTest::newRow("mass") << "@051100" << 5 << LevelBit;
        QTest::newRow("status") << "@000C00" << -1 << 0u;
        QTest::newRow("version") << "@000100" << -1 << 0u;
        QTest::newRow("parameter") << "@00030190" << -1 << 0u;
        QTest::newRow("configuration") << "@000D00" << -1 << 0u;
        QTest::newRow("write") << "@008303910600" << -1 << 0u;
        QTest::newRow("measure") << "@008A00" << -1 << 0u;
        QTest::newRow("unit 0x10") << "@100400" << -1 << 0u;
        QTest::newRow("broadcast") << "@F00400" << -1 << 0u;
    }
    void readOf() {
        QFETCH(QString, body);
        QFETCH(int, tank);
        QFETCH(unsigned, quantities);
        const auto read = TrendModel::ReadOf(Frame(body.toStdString()));
        QCOMPARE(read.has_value(), tank >= 0);
        if (read) {
            QCOMPARE(read->tank, tank);
            QCOMPARE(read->quantities, quantities);
        }
    }

    void aTextThatIsNoGoodRequestReadsNothing() {
        QVERIFY(!TrendModel::ReadOf("@00040000*\r"));  // wrong FCS
        QVERIFY(!TrendModel::ReadOf("hello\r"));
        QVERIFY(!TrendModel::ReadOf(""));
    }
};

QTEST_APPLESS_MAIN(TrendModelTest)
#include "TrendModelTest.moc"
