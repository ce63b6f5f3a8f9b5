/*
 * Shows the station tap's traffic log in a window of its own. A table model reads the tap's log,
 * and alongside it sit a detail pane for the current row, the counters and the fault panel.
 * Showing the window attaches the tap and starts a timer, and each tick calls Refresh. Refresh
 * pulls new rows into the model, rewrites the counters and keeps the fault panel in step with the
 * tap. A hide that is not spontaneous stops the timer, runs onClosing and detaches the tap;
 * destruction detaches as well. The buttons pause the recorder, clear the log, copy selected rows,
 * save all rows as CSV and reset the counters.
 */
#include "ui/TrafficMonitor.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeySequence>
#include <QShortcut>

#include <algorithm>
#include <iterator>

#include "hostlink/ReplyDecoder.h"
#include "monitor/FrameDescription.h"
#include "station/TrafficTap.h"
#include "ui/FaultPanel.h"
#include "ui/FileChooser.h"
#include "ui/Messages.h"
#include "ui/OperatorTexts.h"
#include "ui_TrafficMonitor.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

namespace ui {

namespace {

QString Count(std::uint64_t n) {
    return QString::number(n);
}

// A negative value is shown as a dash instead of a number; 250 shows as "250".
QString Micros(std::int64_t us) {
    return us < 0 ? QStringLiteral("—") : QString::number(us);
}

// The value is written as two upper-case hex digits, zero-padded, so 10 gives "0A".
QString FcsText(unsigned value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Everything about one row, for the detail pane.
QString Detail(const TrafficRow& row) {
    using Model = TrafficTableModel;
    // The heading line names the direction and the unit, followed by one line for each column's
    // text.
    const bool received = row.direction == TrafficDirection::Received;
    QStringList lines;
    lines << QStringLiteral("%1  %2  %3")
                 .arg(Model::Text(row, Model::Time),
                      received ? QStringLiteral("принят") : QStringLiteral("ответ"),
                      Model::Text(row, Model::Unit));
    lines << QStringLiteral("Кадр: ") + Model::Text(row, Model::Frame);
    lines << QStringLiteral("Результат: ") + Model::Text(row, Model::Result);
    lines << QStringLiteral("Текст: ") + Model::Text(row, Model::Raw);
    lines << QStringLiteral("Hex: ") + Model::Text(row, Model::Hex);
    // The FCS line is added only when the row's text decodes as a frame. On a mismatch it shows
    // both the received and the expected checksum.
    const DecodedReply d = DecodeReply(row.text);
    if (d.frame) {
        lines << (d.fcsOk ? QStringLiteral("FCS: %1, верна").arg(FcsText(d.receivedFcs))
                          : QStringLiteral("FCS: %1, ожидалась %2")
                                .arg(FcsText(d.receivedFcs), FcsText(d.expectedFcs)));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// The model is built over the tap's log before setupUi creates the table it is bound to.
TrafficMonitor::TrafficMonitor(TrafficTap& link, QWidget* parent)
    : QWidget(parent, Qt::Window),
      link_(link),
      ui_(std::make_unique<Ui::TrafficMonitor>()),
      model_(link.Log()) {
    ui_->setupUi(this);
    ui_->TrafficView->setModel(&model_);
    QHeaderView* header = ui_->TrafficView->horizontalHeader();
    header->setStretchLastSection(true);
    // These widths cover the first six columns. The seventh column stretches as the header's last
    // section.
    const int widths[] = {92, 44, 48, 330, 250, 230};
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column)
        ui_->TrafficView->setColumnWidth(column, widths[column]);
    // Rows are only 4 pixels taller than the font, so that many of them fit.
    ui_->TrafficView->verticalHeader()->setDefaultSectionSize(
        ui_->TrafficView->fontMetrics().height() + 4);
    ui_->TrafficView->verticalHeader()->hide();
    ui_->MainSplitter->setStretchFactor(0, 1);
    ui_->ListSplitter->setStretchFactor(0, 4);
    ui_->ListSplitter->setStretchFactor(1, 1);

    // The panel asks the tap for the current settings through this callback. When the operator
    // changes them, the revision is stored at once, so the next Refresh does not push the same
    // settings back into the panel.
    ui_->Faults->current = [this] { return link_.Faults().Settings(); };
    ui_->Faults->onChanged = [this](const FaultSettings& s) {
        link_.SetFaults(s);
        faultsSeen_ = link_.FaultsRevision();
    };
    // Pausing stops only the recorder. The refresh timer keeps running, so the counters still
    // update.
    connect(ui_->PauseButton, &QPushButton::toggled, this,
            [this](bool paused) { link_.Recorder().SetPaused(paused); });
    connect(ui_->ClearButton, &QPushButton::clicked, this, [this] { Clear(); });
    connect(ui_->CopyButton, &QPushButton::clicked, this, [this] { CopySelection(); });
    connect(ui_->SaveButton, &QPushButton::clicked, this, [this] { SaveAs(); });
    // The counters are shown again at once, so the zeros appear without waiting for the next tick.
    connect(ui_->ResetCountersButton, &QPushButton::clicked, this, [this] {
        link_.Counters().Reset();
        ShowCounters();
    });
    connect(ui_->TrafficView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowDetail(); });
    // The standard copy key sequence does the same as the Copy button.
    auto* copy = new QShortcut(QKeySequence::Copy, ui_->TrafficView);
    connect(copy, &QShortcut::activated, this, [this] { CopySelection(); });

    // The timer is only configured here. showEvent starts it and hideEvent stops it.
    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, [this] { Refresh(); });
}

// The tap is also detached here, for a window that is destroyed without a non-spontaneous hide.
TrafficMonitor::~TrafficMonitor() {
    link_.Detach();
}

FaultPanel& TrafficMonitor::Faults() {
    return *ui_->Faults;
}

void TrafficMonitor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The tap is attached first, and Refresh runs right away so the window is current before the
    // first 100 ms tick.
    link_.Attach();
    Refresh();
    refresh_.start();
}

void TrafficMonitor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window is still open; only closing it stops the recording and the faults.
    if (event->spontaneous()) return;
    // The timer is stopped first, so no Refresh runs against a detached tap.
    refresh_.stop();
    if (onClosing) onClosing();
    link_.Detach();
}

void TrafficMonitor::Refresh() {
    // The view follows new rows only when rows were added and auto-scroll is ticked. Otherwise a
    // user reading older rows keeps the view where it is.
    if (model_.Refresh() && ui_->AutoScrollBox->isChecked()) ui_->TrafficView->scrollToBottom();
    ui_->RowCountLabel->setText(QStringLiteral("Строк: ") + QString::number(model_.rowCount()));
    ShowCounters();
    // Faults set elsewhere (the control API) show in the panel as if set here.
    if (link_.FaultsRevision() != faultsSeen_) {
        faultsSeen_ = link_.FaultsRevision();
        ui_->Faults->ShowSettings(link_.Faults().Settings());
    }
    // This runs on every tick, even when the settings themselves have not changed.
    ui_->Faults->ShowStruck(link_.Faults().Settings());
}

void TrafficMonitor::ShowCounters() {
    const TrafficCounters& c = link_.Counters();
    ui_->CountReceived->setText(Count(c.received));
    ui_->CountValid->setText(Count(c.validRequests));
    ui_->CountSent->setText(Count(c.repliesSent));
    ui_->CountBusy->setText(Count(c.busyReplies));
    ui_->CountBadFcs->setText(Count(c.badFcs));
    ui_->CountNotRequest->setText(Count(c.notARequest));
    ui_->CountUnitFiltered->setText(Count(c.unitFiltered));
    ui_->CountUnknown->setText(Count(c.unknownCommand));
    ui_->CountRejected->setText(Count(c.rejected));
    ui_->CountTxErrors->setText(Count(c.transmissionErrors));
    ui_->LastUs->setText(Micros(c.lastUs));
    ui_->MaxUs->setText(Micros(c.maxUs));
}

void TrafficMonitor::ShowDetail() {
    // Row returns null both for "no current row" (index −1) and for a row the ring has dropped,
    // and either case empties the pane.
    const TrafficRow* row = model_.Row(ui_->TrafficView->currentIndex().row());
    ui_->DetailText->setPlainText(row ? Detail(*row) : QString());
}

void TrafficMonitor::Clear() {
    link_.Log().Clear();
    // The model is refreshed now, so the view drops its rows immediately instead of at the next
    // tick.
    model_.Refresh();
    ui_->DetailText->clear();
    ui_->RowCountLabel->setText(QStringLiteral("Строк: 0"));
}

void TrafficMonitor::CopySelection() {
    QList<int> rows;
    // selectedRows returns rows in selection order. Sorting them makes the clipboard follow the
    // table's order. With nothing selected, the clipboard is left as it was.
    for (const QModelIndex& index : ui_->TrafficView->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) return;
    QGuiApplication::clipboard()->setText(model_.TabText(rows));
}

bool TrafficMonitor::SaveCsv(const QString& path) const {
    QFile file(path);
    // Truncate overwrites an existing file rather than appending to it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = model_.CsvText().toUtf8();
    // The save counts as successful only if every byte was written and the flush succeeded. QFile
    // closes the file when it goes out of scope.
    return file.write(bytes) == bytes.size() && file.flush();
}

void TrafficMonitor::SaveAs() {
    FileChooser chooser(this);
    chooser.setWindowTitle(QStringLiteral("Сохранить как"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilter(QStringLiteral("CSV (*.csv)"));
    chooser.setDefaultSuffix(QStringLiteral("csv"));
    chooser.selectFile(QStringLiteral("обмен.csv"));
    // A cancelled dialog, or one that returns no file, writes nothing.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    const QString path = chooser.selectedFiles().first();
    if (!SaveCsv(path)) ShowMessage(this, FileNotWrittenText(path));
}

}  // namespace ui
