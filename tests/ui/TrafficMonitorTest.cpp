/*
 * Opens the whole program window with a test host attached, starts the traffic monitor from the
 * settings menu, and checks what it lists and counts and how its fault panel changes the replies.
 * OpenMonitor comes first in most tests: it starts with a tall tank, reads the frame the program
 * sends at start, ends the start-up measurement with Timer1Timer, and checks that the monitor has
 * attached to the station's traffic tap. The list and counters change only on Refresh, so every
 * check of rows or counters follows one. Faults belong to the viewer that set them, which the tap
 * tells apart by the address given to Attach, SetFaults and Detach.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolTip>

#include "MainWindowFixture.h"
#include "hostlink/ReplyDecoder.h"
#include "station/TrafficTap.h"
#include "ui/TrafficMonitor.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// The traffic monitor opened from the main window's menu, with a host on a pseudo-terminal:
// what it lists and counts, and the faults it puts on the wire.
class TrafficMonitorTest : public MainWindowFixture {
    Q_OBJECT

    const std::string Status = Frame("@000C00");
    // The unit 00 status request and its idle and busy replies, each completed by Frame.
    const std::string Idle = Frame("@000C020007");
    const std::string Busy = Frame("@000C028403");

    // Status of unit, and its reply when idle.
    static std::string StatusOf(int unit) {
        // The unit is written as two upper-case hex digits; for example, 15 gives "@0F0C00" before
        // Frame completes it.
        return Frame(QStringLiteral("@%1").arg(unit, 2, 16, QChar('0')).toUpper().toStdString() +
                     "0C00");
    }
    static std::string IdleOf(int unit) {
        return Frame(QStringLiteral("@%1").arg(unit, 2, 16, QChar('0')).toUpper().toStdString() +
                     "0C020007");
    }

    // Set by OpenMonitor or by tests that open the monitor themselves, and cleared in cleanup
    // before Stop.
    TrafficMonitor* monitor = nullptr;

    // Starts the window with the start-up measurement over, and opens the monitor from its menu.
    void OpenMonitor() {
        Start(TallTank());
        Show();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        station->HostDispatcher().Timer1Timer();
        Find<QAction>("N_Monitor")->trigger();
        monitor = form->MonitorWindow();
        QVERIFY(monitor);
        QVERIFY(monitor->isVisible());
        QVERIFY(!monitor->isModal());
        QVERIFY(station->Tap().Attached());
    }

    template <class T>
    T* Control(const char* name) const {
        T* found = monitor->findChild<T*>(QString::fromLatin1(name));
        if (!found) qWarning("no control %s", name);
        return found;
    }

    void Check(const char* box, bool on = true) {
        QCheckBox* b = Control<QCheckBox>(box);
        // The click goes near the left edge at mid-height so it lands on the box, and it happens
        // only when the state differs, so asking for the state already set changes nothing.
        if (b->isChecked() != on)
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        QCOMPARE(b->isChecked(), on);
    }
    void SetSpin(const char* spin, int value) {
        QSpinBox* s = Control<QSpinBox>(spin);
        // Typing replaces the selected value, and Enter commits it before the value is compared.
        s->selectAll();
        QTest::keyClicks(s, QString::number(value));
        QTest::keyClick(s, Qt::Key_Enter);
        QCOMPARE(s->value(), value);
    }
    QString Counter(const char* name) const { return Control<QLabel>(name)->text(); }
    int Rows() const { return monitor->Model().rowCount(); }
    QString Cell(int row, int column) const { return monitor->Model().Text(row, column); }
    // Waits, with the event loop turning, until the dispatcher has taken n texts.
    void AwaitReceived(std::uint64_t n) {
        // The count is polled for up to 3 s with the event loop turning, because the dispatcher
        // takes each text only as events run.
        QTRY_COMPARE_WITH_TIMEOUT(station->Tap().Counters().received, n, 3000);
    }

    // A fixed run of requests with no start of measurement in it, and what came back.
    std::vector<std::string> Conversation() {
        // Nine requests, each asked and answered in turn. None of them starts a measurement, so
        // the replies come out the same from one run to the next.
        const std::vector<std::string> requests = {
            Status,           Frame("@000400"), Frame("@000500"),
            Frame("@000600"), Frame("@000D00"), Frame("@00030101"),
            Frame("@000100"), Frame("@001000"), StatusOf(15)};
        std::vector<std::string> replies;
        for (const std::string& request : requests)
            replies.push_back(host->Ask(request));
        return replies;
    }

private slots:
    void cleanup() {
        monitor = nullptr;
        Stop();
    }

    void listsEachTextAndReplyDecoded() {
        OpenMonitor();
        QAction* item = Find<QAction>("N_Monitor");
        QCOMPARE(item->text(), QStringLiteral("Монитор обмена"));
        QVERIFY(Find<QMenu>("N_Settings")->actions().contains(item));
        // One exchange plus a text that is not a frame gives three rows: the request, the reply
        // and "garbage".
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040407D00000"));
        host->Write("garbage");
        AwaitReceived(2);
        monitor->Refresh();
        QCOMPARE(Rows(), 3);
        QCOMPARE(Cell(0, TrafficTableModel::Direction), QStringLiteral("→"));
        QCOMPARE(Cell(0, TrafficTableModel::Frame), QStringLiteral("0x04 уровень НП"));
        QCOMPARE(Cell(0, TrafficTableModel::Result), QStringLiteral("обработан"));
        QCOMPARE(Cell(1, TrafficTableModel::Direction), QStringLiteral("←"));
        QCOMPARE(Cell(1, TrafficTableModel::Unit), QStringLiteral("0x00"));
        QCOMPARE(Cell(1, TrafficTableModel::Frame), QStringLiteral("0x04 уровень НП: 2000.0 мм"));
        // The raw cell holds the reply with its two check characters (characters 15 and 16 of the
        // frame), then "*" and the CR written as "\r".
        QCOMPARE(Cell(1, TrafficTableModel::Raw),
                 QStringLiteral("@00040407D00000") +
                     QString::fromStdString(Frame("@00040407D00000").substr(15, 2)) +
                     QStringLiteral("*\\r"));
        QCOMPARE(Cell(2, TrafficTableModel::Raw), QStringLiteral("garbage"));
        QCOMPARE(Cell(2, TrafficTableModel::Result), QStringLiteral("не запрос"));

        // The main window goes on working while the monitor is open.
        form->activateWindow();
        // 1503.5 mm is typed as the level, then a measurement is started and its timer tick run by
        // hand, so the next level request returns the new value.
        Type("EditLevelNP", Local("1503.5"), Qt::Key_Return);
        station->HostDispatcher().StartMeasurement();
        station->HostDispatcher().Timer1Timer();
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040405DF0500"));
        monitor->Refresh();
        QCOMPARE(Cell(Rows() - 1, TrafficTableModel::Frame),
                 QStringLiteral("0x04 уровень НП: 1503.5 мм"));

        // The detail pane shows the current row in full.
        auto* view = Control<QTableView>("TrafficView");
        // Row 1 is the reply. The detail pane must show its bytes in hex and that its check is
        // right ("верна").
        view->setCurrentIndex(monitor->Model().index(1, 0));
        const QString detail = Control<QPlainTextEdit>("DetailText")->toPlainText();
        QVERIFY2(detail.contains(QStringLiteral("Hex: 40 30 30 30 34")), qPrintable(detail));
        QVERIFY2(detail.contains(QStringLiteral("верна")), qPrintable(detail));
    }

    // A host's write shows the value it sets; a text wider than its column shows whole in its
    // tooltip.
    void aWriteReadsAsItsValueAndLongTextsShowWhole() {
        OpenMonitor();
        // The write must leave 1500 stored as the stand height, which the decoded row shows as
        // 150.0 mm in the locale's writing.
        QCOMPARE(host->Ask(Frame("@0083039005DC")), Frame("@0083029000"));
        QCOMPARE(state->Tanks[0].Hadd, 1500u);
        monitor->Refresh();
        const QString write = QStringLiteral("0x83 запись параметра, 0x90 высота подставки: ") +
                              Local("150.0") + QStringLiteral(" мм");
        QCOMPARE(Cell(0, TrafficTableModel::Frame), write);

        auto* view = Control<QTableView>("TrafficView");
        const QModelIndex cell = monitor->Model().index(0, TrafficTableModel::Frame);
        // The text must be wider than its column, or the tooltip check would prove nothing.
        QVERIFY(view->fontMetrics().horizontalAdvance(write) > view->columnWidth(cell.column()));
        view->scrollTo(cell);
        const QPoint at = view->visualRect(cell).center();
        // A ToolTip help event at the cell's centre, sent to the viewport, stands in for a mouse
        // hovering over the cell.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), write, 2000);
        QToolTip::hideText();
    }

    void countsAndResets() {
        OpenMonitor();
        // Four texts are received: a good status request, one with a wrong check, one for unit
        // 0x10, which is filtered, and one with the unknown command FF. Valid counts the three
        // whose check is right, and only the first is answered, so Sent is 1.
        QCOMPARE(host->Ask(Status), Idle);
        host->Write("@000C0034*\r");
        AwaitReceived(2);
        host->Write(Frame("@100C00"));
        AwaitReceived(3);
        host->Write(Frame("@00FF00"));
        AwaitReceived(4);
        monitor->Refresh();
        QCOMPARE(Counter("CountReceived"), QStringLiteral("4"));
        QCOMPARE(Counter("CountValid"), QStringLiteral("3"));
        QCOMPARE(Counter("CountSent"), QStringLiteral("1"));
        QCOMPARE(Counter("CountBadFcs"), QStringLiteral("1"));
        QCOMPARE(Counter("CountUnitFiltered"), QStringLiteral("1"));
        QCOMPARE(Counter("CountUnknown"), QStringLiteral("1"));
        QCOMPARE(Counter("CountTxErrors"), QStringLiteral("0"));
        bool number = false;
        // LastUs must be a non-negative number, and MaxUs must not be below it.
        const int last = Counter("LastUs").toInt(&number);
        QVERIFY2(number && last >= 0, qPrintable(Counter("LastUs")));
        QVERIFY(Counter("MaxUs").toInt() >= last);

        // A failed write reported by the serial link counts; its other texts do not.
        station->ReportLinkStatus(LinkStatus::WriteFailed);
        // Only WriteFailed counts as a transmit error, so Written leaves the count at 1.
        station->ReportLinkStatus(LinkStatus::Written);
        monitor->Refresh();
        QCOMPARE(Counter("CountTxErrors"), QStringLiteral("1"));

        QTest::mouseClick(Control<QPushButton>("ResetCountersButton"), Qt::LeftButton);
        QCOMPARE(Counter("CountReceived"), QStringLiteral("0"));
        // After the reset there is no maximum yet, and a dash is shown for it.
        QCOMPARE(Counter("MaxUs"), QStringLiteral("—"));
    }

    void pauseClearCopyAndSave() {
        OpenMonitor();
        QCOMPARE(host->Ask(Status), Idle);
        // While paused, the second exchange is counted, bringing Received to 2, but it is not
        // listed, so only the first exchange's two rows remain.
        QTest::mouseClick(Control<QPushButton>("PauseButton"), Qt::LeftButton);
        QCOMPARE(host->Ask(Status), Idle);
        monitor->Refresh();
        QCOMPARE(Rows(), 2);
        QCOMPARE(Counter("CountReceived"), QStringLiteral("2"));
        QTest::mouseClick(Control<QPushButton>("PauseButton"), Qt::LeftButton);

        auto* view = Control<QTableView>("TrafficView");
        // Copy gives one tab-separated line per selected row, and the second line is the idle
        // reply.
        view->selectAll();
        QTest::mouseClick(Control<QPushButton>("CopyButton"), Qt::LeftButton);
        const QStringList copied =
            QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), 2);
        QVERIFY(
            copied[1].contains(QStringLiteral("\t←\t0x00\t0x0C состояние: готов\tотправлен\t")));

        const QString csv = folder->FilePath(QStringLiteral("обмен.csv"));
        QVERIFY(monitor->SaveCsv(csv));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Three CR LF pairs: a header line and the two rows.
        QCOMPARE(QString::fromUtf8(file.readAll()).count(QStringLiteral("\r\n")), 3);

        // Clear empties the list at once, and the next exchange adds two rows again.
        QTest::mouseClick(Control<QPushButton>("ClearButton"), Qt::LeftButton);
        QCOMPARE(Rows(), 0);
        QCOMPARE(host->Ask(Status), Idle);
        monitor->Refresh();
        QCOMPARE(Rows(), 2);
    }

    void aClosedMonitorDoesNoWork() {
        OpenMonitor();
        monitor->close();
        // Closing the window detaches it from the tap, so later exchanges are neither logged nor
        // counted.
        QVERIFY(!station->Tap().Attached());
        QCOMPARE(host->Ask(Status), Idle);
        QCOMPARE(station->Tap().Log().Size(), 0u);
        QCOMPARE(station->Tap().Counters().received, 0u);

        // Faults left on in the panel act only while the window is open.
        Find<QAction>("N_Monitor")->trigger();
        // After reopening, the busy fault acts, and closing the window again ends it.
        Check("ForcedBusyBox");
        QCOMPARE(host->Ask(Status), Busy);
        monitor->close();
        QCOMPARE(host->Ask(Status), Idle);
    }

    void faultsSetElsewhereAreNeverUnseen() {
        OpenMonitor();
        QLabel* field = form->findChild<QLabel*>(QStringLiteral("FaultField"));
        QVERIFY(field);
        QVERIFY(field->isHidden());
        // Another viewer (the control API) holds the tap and sets faults: the panel shows them
        // at its next refresh, and the status bar at once.
        const int api = 0;
        // Only the address of this local is used, to stand for a second viewer of the tap.
        station->Tap().Attach(&api);
        FaultSettings settings;
        settings.forcedBusy = true;
        settings.silenced.set(5);
        settings.silenced.set(6);
        station->Tap().SetFaults(settings, &api);
        QVERIFY(!field->isHidden());
        monitor->Refresh();
        QVERIFY(Control<QCheckBox>("ForcedBusyBox")->isChecked());
        QVERIFY(Control<QCheckBox>("SilenceBox")->isChecked());
        // The silenced units 5 and 6 show as the range "05-06".
        QCOMPARE(Control<QLineEdit>("SilenceEdit")->text(), QStringLiteral("05-06"));
        QCOMPARE(host->Ask(Status), Busy);

        // With the monitor closed they act while the other viewer stays, and still show.
        monitor->close();
        // The API's faults outlive the monitor and end when it detaches, which also hides the
        // status bar field.
        QCOMPARE(host->Ask(Status), Busy);
        QVERIFY(!field->isHidden());
        station->Tap().Detach(&api);
        QVERIFY(field->isHidden());
        QCOMPARE(host->Ask(Status), Idle);
    }

    // Faults set in the monitor's panel stop with its window, even while the control API keeps
    // the tap; faults the API set act on.
    void theMonitorsFaultsEndWithItsWindow() {
        OpenMonitor();
        const int api = 0;
        station->Tap().Attach(&api);
        Check("ForcedBusyBox");
        QCOMPARE(host->Ask(Status), Busy);
        monitor->close();
        QCOMPARE(host->Ask(Status), Idle);
        // Nothing stays on, although the API still holds the tap.
        QVERIFY(!station->Tap().Faults().Settings().AnyOn());
        station->Tap().Detach(&api);
    }

    void faultsStartOffAtEveryRun() {
        OpenMonitor();
        QVERIFY(!station->Tap().Faults().Settings().AnyOn());
        Check("ForcedBusyBox");
        Check("NoReplyEveryBox");
        // A new window is started after the close; the faults must come back off, and the ini file
        // must hold nothing named Busy.
        form->close();  // saves the configuration
        form.reset();
        StartWindow();
        Find<QAction>("N_Monitor")->trigger();
        monitor = form->MonitorWindow();
        QVERIFY(!station->Tap().Faults().Settings().AnyOn());
        QVERIFY(!Control<QCheckBox>("ForcedBusyBox")->isChecked());
        QVERIFY(!Control<QCheckBox>("NoReplyEveryBox")->isChecked());
        QVERIFY(!folder->IniText().contains(QStringLiteral("Busy"), Qt::CaseInsensitive));
    }

    void delayedReplyMeasuredOnTheHostSide() {
        OpenMonitor();
        // Delay mode 1 with 300 ms, and the spin value is confirmed before the timing starts.
        Control<QComboBox>("DelayModeBox")->setCurrentIndex(1);
        SetSpin("DelaySpin", 300);
        QElapsedTimer clock;
        clock.start();
        host->Write(Status);
        // The dispatcher has taken the text and the main thread turns on while the reply waits.
        AwaitReceived(1);
        // The reply is held only while the delay runs, so the held count is checked only when less
        // than 250 ms has passed; otherwise a slow run would fail here.
        if (clock.elapsed() < 250) QCOMPARE(station->Tap().Faults().Held(), std::size_t{1});
        QCOMPARE(host->ReadFrame(5000), Idle);
        const qint64 elapsed = clock.elapsed();
        // At least 290 ms leaves room for timer slack below 300, and under 2000 ms catches a reply
        // that was held far too long.
        QVERIFY2(elapsed >= 290 && elapsed < 2000, qPrintable(QString::number(elapsed)));
        monitor->Refresh();
        // Row 0 is the request and row 1 the delayed reply.
        QCOMPARE(Cell(1, TrafficTableModel::Result),
                 QStringLiteral("отправлен; сбой: задержка 300 мс"));
    }

    void noReplyToEverySecondOfTen() {
        OpenMonitor();
        // With 2, every second request goes unanswered: k = 1, 3, 5, 7 and 9.
        Check("NoReplyEveryBox");
        SetSpin("NoReplyEverySpin", 2);
        std::vector<std::string> replies;
        for (int k = 0; k < 10; ++k) {
            host->Write(StatusOf(k));
            AwaitReceived(static_cast<std::uint64_t>(k) + 1);
            // A reply is read only for even k; for odd k the test only waits for the dispatcher to
            // take the text.
            if (k % 2 == 0) replies.push_back(host->ReadFrame(3000));
        }
        // A reply that had slipped out for an even request would be read before this one.
        replies.push_back(host->Ask(StatusOf(10)));
        QCOMPARE(replies, (std::vector<std::string>{IdleOf(0), IdleOf(2), IdleOf(4), IdleOf(6),
                                                    IdleOf(8), IdleOf(10)}));
        monitor->Refresh();
        // Six replies were sent, for units 0, 2, 4, 6, 8 and 10. Row 3 is the withheld reply to
        // unit 1, right after its request in row 2.
        QCOMPARE(Counter("CountSent"), QStringLiteral("6"));
        QCOMPARE(Cell(3, TrafficTableModel::Result),
                 QStringLiteral("не отправлен; сбой: нет ответа"));
    }

    void wrongFcsIsABadFcsToTheHost() {
        OpenMonitor();
        Check("BadFcsNextBox");
        // The reply keeps its frame shape and its first 15 characters but carries a wrong check.
        const std::string spoilt = host->Ask(Frame("@000400"));
        const DecodedReply d = DecodeReply(spoilt);
        QVERIFY(d.frame);
        QVERIFY(!d.fcsOk);
        QCOMPARE(spoilt.substr(0, 15), std::string("@00040407D00000"));
        // "Next" strikes once, and the panel says so.
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040407D00000"));
        monitor->Refresh();
        // The box clears itself after striking once.
        QVERIFY(!Control<QCheckBox>("BadFcsNextBox")->isChecked());
        QCOMPARE(Cell(1, TrafficTableModel::Result),
                 QStringLiteral("отправлен; сбой: неверная FCS"));
    }

    void forcedBusy() {
        OpenMonitor();
        Check("ForcedBusyBox");
        QCOMPARE(host->Ask(Status), Busy);
        // A level request gets the busy reply too, although no measurement runs.
        QCOMPARE(host->Ask(Frame("@000400")), Busy);
        QVERIFY(!station->MeasurementTimer().Enabled());  // the device itself is idle
        Check("ForcedBusyBox", false);
        QCOMPARE(host->Ask(Status), Idle);
        monitor->Refresh();
        // Both busy replies are counted.
        QCOMPARE(Counter("CountBusy"), QStringLiteral("2"));
    }

    void allOffRepliesByteForByteAsWithoutThePanel() {
        // The same start as OpenMonitor but without the monitor, so that the replies can first be
        // taken with no panel open.
        Start(TallTank());
        Show();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        station->HostDispatcher().Timer1Timer();
        const std::vector<std::string> without = Conversation();

        Find<QAction>("N_Monitor")->trigger();
        monitor = form->MonitorWindow();
        Check("ForcedBusyBox");
        Check("BadFcsEveryBox");
        Control<QComboBox>("DelayModeBox")->setCurrentIndex(2);
        // All off must undo the busy, bad-check and delay settings made just before.
        QTest::mouseClick(Control<QPushButton>("AllOffButton"), Qt::LeftButton);
        QVERIFY(!station->Tap().Faults().Settings().AnyOn());
        const std::vector<std::string> with = Conversation();
        QCOMPARE(with, without);
        QCOMPARE(without.front(), Idle);
        monitor->Refresh();
        // Each of the nine requests and its reply is listed, giving 18 rows.
        QCOMPARE(Rows(), 2 * static_cast<int>(with.size()));
    }
};

QTEST_MAIN(TrafficMonitorTest)
#include "TrafficMonitorTest.moc"
