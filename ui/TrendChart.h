#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "ui/TrendModel.h"

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace ui {

// One quantity of the trend plot in a chart view: the operator's values as a line, the measured
// snapshots as points and the host's reads as triangles in a row below them, over a time axis.
class TrendChart {
public:
    TrendChart(QChartView& view, const QString& title, bool legend);

    // Replaces what the chart shows; the time axis spans startMs..endMs.
    void Show(const std::vector<TrendPoint>& line, const std::vector<TrendPoint>& points,
              const std::vector<TrendPoint>& marks, std::int64_t startMs, std::int64_t endMs);

    // Counts of what is drawn, for the tests.
    int LineCount() const;
    int PointCount() const;
    int MarkCount() const;

private:
    QChart* chart_;
    QLineSeries* line_;
    QScatterSeries* points_;
    QScatterSeries* marks_;
    QDateTimeAxis* time_;
    QValueAxis* value_;
};

}  // namespace ui
