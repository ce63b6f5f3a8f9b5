/*
 * Drives TrafficTableModel directly over a TrafficLog. Rows are appended to the log, the model
 * shows nothing new until Refresh, and then its texts, roles, signals and CSV export are compared
 * with fixed expectations. AddRow is the only writer to the log. The ring test also runs
 * QAbstractItemModelTester so that the signals Refresh emits are checked for consistency, while
 * the other tests read cells through data() or Text().
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "faults/FaultInjector.h"
#include "support/Frame.h"
#include "ui/TrafficTableModel.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace ui;

namespace {

TrafficRow& AddRow(TrafficLog& log, TrafficDirection direction, const std::string& text,
                   DispatchOutcome outcome = DispatchOutcome::Answered) {
    // Append hands back a slot of the ring, which may still hold an older row once the ring is
    // full; assigning a default row clears it before the fields are set.
    TrafficRow& row = log.Append();
    row = TrafficRow{};
    row.direction = direction;
    row.text = text;
    row.outcome = outcome;
    return row;
}

}  // namespace

// The monitor's list over its ring of rows.
class TrafficModelTest : public QObject {
    Q_OBJECT

private slots:
    void theRingStopsAtTenThousandRows() {
        TrafficLog log;
        TrafficTableModel model(log);
        // The tester checks the model's consistency on each signal it emits while this test runs.
        QAbstractItemModelTester tester(&model);
        // 9998 rows leaves the ring two short of the 10000 it holds.
        for (int i = 0; i < 9998; ++i)
            AddRow(log, TrafficDirection::Received, std::to_string(i));
        QVERIFY(model.Refresh());
        QCOMPARE(model.rowCount(), 9998);

        // Seven more: five fit, two push the oldest out, all told in one batch each way.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // 9998 + 7 = 10005 rows, five over the limit. The expected result is one rowsRemoved for
        // rows 0 to 4 and one rowsInserted, with row 0 then reading "5" and row 9999 reading
        // "10004".
        for (int i = 9998; i < 10005; ++i)
            AddRow(log, TrafficDirection::Received, std::to_string(i));
        QCOMPARE(model.rowCount(), 9998);  // nothing changes until the refresh
        QVERIFY(model.Refresh());
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][1].toInt(), 0);
        QCOMPARE(removed[0][2].toInt(), 4);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 10000);
        QCOMPARE(model.Text(0, TrafficTableModel::Raw), QStringLiteral("5"));
        QCOMPARE(model.Text(9999, TrafficTableModel::Raw), QStringLiteral("10004"));
        // A refresh with nothing new returns false.
        QVERIFY(!model.Refresh());

        // A burst larger than the ring starts the list afresh.
        for (int i = 0; i < 25000; ++i)
            AddRow(log, TrafficDirection::Sent, "x" + std::to_string(i));
        // Of 25000 new rows only the last 10000 remain, x15000 to x24999, so row 0 reads "x15000".
        QVERIFY(model.Refresh());
        QCOMPARE(model.rowCount(), 10000);
        QCOMPARE(model.Text(0, TrafficTableModel::Raw), QStringLiteral("x15000"));

        // After Clear the log is empty, Refresh reports no change, and the model has no rows.
        log.Clear();
        QVERIFY(!model.Refresh());
        QCOMPARE(model.rowCount(), 0);
    }

    void rowsReadAsDecodedTexts_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("frame");
        // Each body is a frame without its check and end, which Frame adds. The unit cell holds
        // the two hex digits after "@", and the frame cell starts with the next two, the command,
        // followed by the decoded data.
        QTest::newRow("level") << "@00040405DF0500"
                               << "0x00"
                               << "0x04 уровень НП: 1503.5 мм";
        QTest::newRow("busy") << "@200C028403"
                              << "0x20"
                              << "0x0C состояние: занят";
        QTest::newRow("water") << "@0F05040BB80500"
                               << "0x0F"
                               << "0x05 уровень ПТВ с подставкой: 3000.5 мм";
        QTest::newRow("temperature") << "@000604FF190303"
                                     << "0x00"
                                     << "0x06 средняя температура: -25.3 °C, термометров: 3";
        QTest::newRow("density") << "@00080421340303"
                                 << "0x00"
                                 << "0x08 средняя плотность: 8500.3 кг/м3, плотномеров: 3";
        QTest::newRow("volume") << "@001006000004D20500"
                                << "0x00"
                                << "0x10 объем: 1234.5 л";
        QTest::newRow("write") << "@0083029100"
                               << "0x00"
                               << "0x83 запись параметра: 0x91";
    }

    void rowsReadAsDecodedTexts() {
        QFETCH(QString, body);
        QFETCH(QString, unit);
        QFETCH(QString, frame);
        TrafficLog log;
        TrafficTableModel model(log);
        const std::string text = Frame(body.toStdString());
        AddRow(log, TrafficDirection::Sent, text);
        model.Refresh();
        const auto cell = [&](int column) { return model.data(model.index(0, column)).toString(); };
        // Every row here is added as Sent, which reads "←" with the result "отправлен"; received
        // rows read "→".
        QCOMPARE(cell(TrafficTableModel::Direction), QStringLiteral("←"));
        QCOMPARE(cell(TrafficTableModel::Unit), unit);
        QCOMPARE(cell(TrafficTableModel::Frame), frame);
        QCOMPARE(cell(TrafficTableModel::Result), QStringLiteral("отправлен"));
        // The raw cell shows the CR as the two characters "\r".
        QCOMPARE(cell(TrafficTableModel::Raw), QString::fromStdString(text).replace("\r", "\\r"));
        // '@' is 0x40, and the completed frame ends with '*' (0x2A) and CR (0x0D), so the hex cell
        // must begin and end with these bytes.
        QVERIFY(cell(TrafficTableModel::Hex).startsWith(QStringLiteral("40 ")));
        QVERIFY(cell(TrafficTableModel::Hex).endsWith(QStringLiteral(" 2A 0D")));
    }

    void requestsOutcomesAndFaultsAreShown() {
        TrafficLog log;
        TrafficTableModel model(log);
        // A received frame whose check does not match; the result names both values in hex, the
        // expected 33 and the received 34.
        TrafficRow& bad =
            AddRow(log, TrafficDirection::Received, "@000C0034*\r", DispatchOutcome::BadFcs);
        bad.expectedFcs = 0x33;
        bad.receivedFcs = 0x34;
        AddRow(log, TrafficDirection::Received, "hello", DispatchOutcome::NotARequest);
        // faults is a set of injected-fault bits, and this sent row carries only the bad-FCS one.
        AddRow(log, TrafficDirection::Sent, "@000C02000737*\r").faults = FaultBadFcs;
        model.Refresh();
        const auto cell = [&](int row, int column) { return model.Text(row, column); };
        QCOMPARE(cell(0, TrafficTableModel::Direction), QStringLiteral("→"));
        QCOMPARE(cell(0, TrafficTableModel::Frame), QStringLiteral("0x0C состояние"));
        QCOMPARE(cell(0, TrafficTableModel::Result),
                 QStringLiteral("ошибка FCS: ожидалась 33, получена 34"));
        // Text that is not a frame decodes to an empty frame cell.
        QCOMPARE(cell(1, TrafficTableModel::Frame), QString());
        QCOMPARE(cell(1, TrafficTableModel::Result), QStringLiteral("не запрос"));
        QCOMPARE(cell(2, TrafficTableModel::Result),
                 QStringLiteral("отправлен; сбой: неверная FCS"));
        // Injected faults stand out.
        QVERIFY(model.data(model.index(2, 0), Qt::BackgroundRole).isValid());
        // Row 1 has no injected fault, so no background is set for it.
        QVERIFY(!model.data(model.index(1, 0), Qt::BackgroundRole).isValid());
        // The time cell must parse as hours, minutes, seconds and milliseconds.
        QVERIFY(QTime::fromString(cell(0, TrafficTableModel::Time), QStringLiteral("hh:mm:ss.zzz"))
                    .isValid());
    }

    // The texts that can outgrow their columns carry the whole text as a tooltip; one longer
    // than a tooltip line is broken into lines, at blanks where it has them.
    void longTextsHaveTheWholeTextAsTooltip() {
        TrafficLog log;
        TrafficTableModel model(log);
        // The frame cell holds the decoded write, and its tooltip must match it.
        const std::string write = Frame("@0583098928FF000001020304");
        AddRow(log, TrafficDirection::Received, write);
        const std::string garbage(250, 'x');
        AddRow(log, TrafficDirection::Received, garbage, DispatchOutcome::NotARequest);
        TrafficRow& faulty = AddRow(log, TrafficDirection::Sent, Frame("@050C020007"));
        // Three faults at once, one of them a 1500 ms delay, give a result text long enough to
        // need its tooltip.
        faulty.faults = FaultBadFcs | FaultDelayed | FaultForcedBusy;
        faulty.delayMs = 1500;
        model.Refresh();
        const auto tip = [&](int row, int column) {
            return model.data(model.index(row, column), Qt::ToolTipRole).toString();
        };

        const QString decoded =
            QStringLiteral("0x83 запись параметра, 0x89 ID плотномера 1: 28FF000001020304");
        QCOMPARE(model.Text(0, TrafficTableModel::Frame), decoded);
        QCOMPARE(tip(0, TrafficTableModel::Frame), decoded);
        QCOMPARE(tip(0, TrafficTableModel::Raw), model.Text(0, TrafficTableModel::Raw));
        QCOMPARE(tip(2, TrafficTableModel::Result), model.Text(2, TrafficTableModel::Result));
        QVERIFY(tip(2, TrafficTableModel::Result).contains(QStringLiteral("задержка 1500 мс")));
        // Time and unit cells are short and carry no tooltip.
        QVERIFY(tip(0, TrafficTableModel::Time).isEmpty());
        QVERIFY(tip(0, TrafficTableModel::Unit).isEmpty());

        // 250 characters with no blank: cut into lines of the tooltip's length.
        const QStringList rawLines = tip(1, TrafficTableModel::Raw).split(QLatin1Char('\n'));
        // Three lines for 250 characters means TipLineLength lies between 84 and 124. Joined
        // without separators, the lines give back the text.
        QCOMPARE(rawLines.size(), 3);
        QCOMPARE(rawLines.join(QString()), QString::fromStdString(garbage));
        // The hex of the same: 749 characters in pairs, broken at blanks.
        const QString hex = model.Text(1, TrafficTableModel::Hex);
        const QStringList hexLines = tip(1, TrafficTableModel::Hex).split(QLatin1Char('\n'));
        QVERIFY(hexLines.size() > 7);
        for (const QString& line : hexLines)
            QVERIFY(line.size() <= TrafficTableModel::TipLineLength);
        // The breaks take the place of blanks, so joining the lines with a blank restores the hex
        // text, and no line exceeds TipLineLength.
        QCOMPARE(hexLines.join(QLatin1Char(' ')), hex);
    }

    void csvQuotesWhatNeedsIt() {
        TrafficLog log;
        TrafficTableModel model(log);
        AddRow(log, TrafficDirection::Sent, Frame("@000604FF190303"));
        model.Refresh();
        // Lines end with CR LF.
        const QStringList lines = model.CsvText().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);  // header, one row, and the empty rest after the last break
        QVERIFY(lines[0].startsWith(QStringLiteral("Время,Напр.,Адрес,Команда и данные")));
        // The decoded frame holds commas, so its field is enclosed in double quotes.
        QVERIFY(lines[1].contains(
            QStringLiteral(",\"0x06 средняя температура: -25.3 °C, термометров: 3\",")));
    }
};

QTEST_GUILESS_MAIN(TrafficModelTest)
#include "TrafficModelTest.moc"
