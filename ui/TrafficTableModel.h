#pragma once

#include <QAbstractTableModel>

#include <cstdint>

#include "monitor/TrafficLog.h"

namespace ui {

// The monitor's list over the ring of rows. The log grows on the reply path without telling
// anyone; Refresh, called from a timer, tells the view in one batch what came and what the ring
// pushed out. Row texts are made only when the view asks for them.
class TrafficTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Time, Direction, Unit, Frame, Result, Raw, Hex, ColumnCount };

    explicit TrafficTableModel(const monitor::TrafficLog& log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Brings the list up to the log. Returns whether rows were added.
    bool Refresh();

    // The log row behind a list row, or nullptr when the ring has dropped it meanwhile.
    const monitor::TrafficRow* Row(int row) const;
    QString Text(int row, int column) const;
    static QString Text(const monitor::TrafficRow& row, int column);

    // A cell's tooltip: its whole text, in lines of at most TipLineLength characters (broken at
    // blanks where it can) so that a long text is not cut off at the screen's edge.
    static constexpr int TipLineLength = 100;
    static QString TipText(const QString& text);

    // The given rows, one line each, columns separated by tabs.
    QString TabText(const QList<int>& rows) const;
    // Every row in the list as CSV with a header line.
    QString CsvText() const;

private:
    const monitor::TrafficLog& log_;
    std::uint64_t first_ = 0;  // sequence number of row 0
    int rows_ = 0;
};

}  // namespace ui
