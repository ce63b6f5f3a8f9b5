/*
 * Presents the traffic log as a seven-column table without copying its rows. The model keeps only
 * the sequence number of its row 0 and its row count, and fetches each row from the log by
 * sequence number when asked. Refresh compares that window with the log's first and next sequence
 * numbers. It then signals the view with a reset, a removal at the top or an insertion at the
 * bottom. One static Text per column feeds the display, tooltips, tab-separated copies and CSV.
 */
#include "ui/TrafficTableModel.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>

#include "model/ByteText.h"
#include "monitor/FrameDescription.h"
#include "station/QtText.h"

using namespace model;
using namespace hostlink;
using namespace monitor;

namespace ui {

namespace {

// A field is quoted only when it holds a comma, a quote or a newline, and inner quotes are
// doubled. For example, a"b,c becomes "a""b,c".
QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A sent row is troubled when it was not written. A received row is troubled unless it was
// answered or got a busy reply.
bool Troubled(const TrafficRow& row) {
    if (row.direction == TrafficDirection::Sent) return !row.written;
    return row.outcome != DispatchOutcome::Answered && row.outcome != DispatchOutcome::Busy;
}

}  // namespace

// Starting at the log's first sequence number with no rows lets the first Refresh insert
// everything already in the log.
TrafficTableModel::TrafficTableModel(const TrafficLog& log, QObject* parent)
    : QAbstractTableModel(parent), log_(log), first_(log.FirstSeq()) {}

int TrafficTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TrafficTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

bool TrafficTableModel::Refresh() {
    const std::uint64_t logFirst = log_.FirstSeq();
    const std::uint64_t logNext = log_.NextSeq();
    const std::uint64_t shownEnd = first_ + static_cast<std::uint64_t>(rows_);
    // Example with first_ 10 and rows_ 5, so shownEnd is 15. A log first of 15 means every shown
    // row is gone, and a log first of 8 means the log was cleared and restarted; both lead to a
    // reset.
    if (logFirst < first_ || logFirst >= shownEnd) {
        // Cleared, or every row shown has been pushed out: start the list afresh.
        if (rows_ == 0 && logNext == logFirst) {
            first_ = logFirst;
            return false;
        }
        beginResetModel();
        first_ = logFirst;
        rows_ = static_cast<int>(logNext - logFirst);
        endResetModel();
        return rows_ > 0;
    }
    // Example: first_ 10 and a log first of 12 give gone = 2, so rows 0..1 are removed from the
    // top.
    if (logFirst > first_) {
        const int gone = static_cast<int>(logFirst - first_);
        beginRemoveRows(QModelIndex(), 0, gone - 1);
        first_ = logFirst;
        rows_ -= gone;
        endRemoveRows();
    }
    // Example: next 20, first_ 12 and rows_ 3 give 5 new rows, inserted as rows 3..7.
    const int added = static_cast<int>(logNext - (first_ + static_cast<std::uint64_t>(rows_)));
    if (added <= 0) return false;
    beginInsertRows(QModelIndex(), rows_, rows_ + added - 1);
    rows_ += added;
    endInsertRows();
    return true;
}

const TrafficRow* TrafficTableModel::Row(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    // List row n is the log entry whose sequence number is first_ + n.
    return log_.Find(first_ + static_cast<std::uint64_t>(row));
}

QString TrafficTableModel::Text(const TrafficRow& row, int column) {
    switch (column) {
        case Time:
            // The time is shown in local time, to the millisecond.
            return QDateTime::fromMSecsSinceEpoch(row.timeMs)
                .toString(QStringLiteral("hh:mm:ss.zzz"));
        case Direction:
            return row.direction == TrafficDirection::Received ? QStringLiteral("→")
                                                               : QStringLiteral("←");
        case Unit:
            return station::FromUtf8(UnitText(row.text));
        case Frame:
            return station::FromUtf8(DescribeRow(row));
        case Result:
            return station::FromUtf8(ResultText(row));
        case Raw:
            return station::FromUtf8(EscapedText(row.text));
        case Hex:
            return station::FromUtf8(SpacedHexText(row.text));
        default:
            return {};
    }
}

QString TrafficTableModel::Text(int row, int column) const {
    const TrafficRow* r = Row(row);
    return r ? Text(*r, column) : QString();
}

QVariant TrafficTableModel::data(const QModelIndex& index, int role) const {
    // An invalid index, or a row the ring has since dropped, yields no data in any role.
    const TrafficRow* row = index.isValid() ? Row(index.row()) : nullptr;
    if (!row) return {};
    switch (role) {
        case Qt::DisplayRole:
            return Text(*row, index.column());
        case Qt::ToolTipRole:
            // The columns whose texts can be longer than the column is wide.
            switch (index.column()) {
                case Frame:
                case Result:
                case Raw:
                case Hex:
                    return TipText(Text(*row, index.column()));
                default:
                    return {};
            }
        case Qt::ForegroundRole:
            // Rows with faults and troubled rows share one colour. Other sent rows get a second
            // colour, and other received rows keep the view's default.
            if (row->faults != 0 || Troubled(*row)) return QBrush(QColor(0xb0, 0x00, 0x00));
            if (row->direction == TrafficDirection::Sent) return QBrush(QColor(0x00, 0x40, 0x90));
            return {};
        case Qt::BackgroundRole:
            return row->faults != 0 ? QVariant(QBrush(QColor(0xff, 0xe4, 0xe0))) : QVariant();
        default:
            return {};
    }
}

QVariant TrafficTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal header has texts; every other orientation or role gets an empty variant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case Time:
            return QStringLiteral("Время");
        case Direction:
            return QStringLiteral("Напр.");
        case Unit:
            return QStringLiteral("Адрес");
        case Frame:
            return QStringLiteral("Команда и данные");
        case Result:
            return QStringLiteral("Результат");
        case Raw:
            return QStringLiteral("Текст");
        case Hex:
            return QStringLiteral("Hex");
        default:
            return {};
    }
}

QString TrafficTableModel::TipText(const QString& text) {
    QStringList lines;
    QStringView rest(text);
    while (rest.size() > TipLineLength) {
        // Looking at TipLineLength + 1 characters lets a blank that falls exactly at the limit
        // still give a full 100-character line. The blank is dropped from both lines.
        const qsizetype blank = rest.left(TipLineLength + 1).lastIndexOf(QLatin1Char(' '));
        if (blank > 0) {
            lines << rest.left(blank).toString();
            rest = rest.mid(blank + 1);
        } else {
            // With no blank after position 0, the text is cut hard at 100 characters.
            lines << rest.left(TipLineLength).toString();
            rest = rest.mid(TipLineLength);
        }
    }
    lines << rest.toString();
    return lines.join(QLatin1Char('\n'));
}

QString TrafficTableModel::TabText(const QList<int>& rows) const {
    QString text;
    // A row index the ring has dropped still yields a line, made of empty cells joined by tabs.
    for (const int row : rows) {
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column)
            cells << Text(row, column);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString TrafficTableModel::CsvText() const {
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells << CsvField(headerData(column, Qt::Horizontal).toString());
    // The header and every row end in CRLF.
    QString text = cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (int row = 0; row < rows_; ++row) {
        cells.clear();
        for (int column = 0; column < ColumnCount; ++column)
            cells << CsvField(Text(row, column));
        text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace ui
