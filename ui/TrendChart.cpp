#include "ui/TrendChart.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "ui/LocaleNumbers.h"

using namespace model;

namespace ui {

namespace {

QList<QPointF> ToPoints(const std::vector<TrendPoint>& samples) {
    QList<QPointF> out;
    out.reserve(static_cast<qsizetype>(samples.size()));
    for (const TrendPoint& s : samples)
        out.append(QPointF(static_cast<qreal>(s.timeMs), s.value));
    return out;
}

}  // namespace

TrendChart::TrendChart(QChartView& view, const QString& title, bool legend)
    : chart_(new QChart),
      line_(new QLineSeries(chart_)),
      points_(new QScatterSeries(chart_)),
      marks_(new QScatterSeries(chart_)),
      time_(new QDateTimeAxis(chart_)),
      value_(new QValueAxis(chart_)) {
    chart_->setTitle(title);
    // The axes write numbers as the edit boxes do.
    chart_->setLocale(NumberLocale());
    chart_->setLocalizeNumbers(true);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    line_->setName(QStringLiteral("Оператор"));
    line_->setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 2));
    points_->setName(QStringLiteral("Измерено"));
    // Hollow, so that the line shows through points that crowd together.
    points_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    points_->setMarkerSize(7);
    points_->setColor(Qt::transparent);
    points_->setPen(QPen(QColor(0x10, 0x80, 0x20), 1.5));
    marks_->setName(QStringLiteral("Чтение хоста"));
    marks_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    marks_->setMarkerSize(8);
    marks_->setColor(QColor(0xd0, 0x30, 0x20));
    marks_->setBorderColor(QColor(0x80, 0x10, 0x08));
    // The line last, drawn over the points: it stays visible where measurements crowd.
    QXYSeries* const all[] = {points_, marks_, line_};
    for (QXYSeries* series : all)
        chart_->addSeries(series);

    time_->setFormat(QStringLiteral("HH:mm:ss"));
    time_->setTickCount(6);
    value_->setLabelFormat(QStringLiteral("%.1f"));
    value_->setTickCount(6);
    chart_->addAxis(time_, Qt::AlignBottom);
    chart_->addAxis(value_, Qt::AlignLeft);
    for (QXYSeries* series : all) {
        series->attachAxis(time_);
        series->attachAxis(value_);
    }
    chart_->legend()->setVisible(legend);
    chart_->legend()->setAlignment(Qt::AlignTop);
    // A chart view starts with an empty chart of its own, which it lets go, not deletes, when it
    // is given another one.
    QChart* const empty = view.chart();
    view.setChart(chart_);
    delete empty;
    view.setRenderHint(QPainter::Antialiasing);
}

void TrendChart::Show(const std::vector<TrendPoint>& line, const std::vector<TrendPoint>& points,
                      const std::vector<TrendPoint>& marks, std::int64_t startMs,
                      std::int64_t endMs) {
    line_->replace(ToPoints(line));
    points_->replace(ToPoints(points));
    time_->setRange(QDateTime::fromMSecsSinceEpoch(startMs), QDateTime::fromMSecsSinceEpoch(endMs));

    // The value axis spans the line and the points with some room above and below (a value that
    // stands still gets a band of its own size around it), and a strip at the bottom where the
    // host's reads stand in a row: a host polls often, and marks on the values would hide them.
    double low = INFINITY;
    double high = -INFINITY;
    for (const auto* samples : {&line, &points}) {
        for (const TrendPoint& s : *samples) {
            low = std::min(low, s.value);
            high = std::max(high, s.value);
        }
    }
    if (!std::isfinite(low)) {
        low = 0.0;
        high = 1.0;
    }
    const double room = high > low ? (high - low) * 0.1 : std::max(1.0, std::abs(high) * 0.01);
    value_->setRange(low - 2.5 * room, high + room);
    value_->applyNiceNumbers();
    const double stripAt = value_->min() + 0.4 * (low - value_->min());
    QList<QPointF> strip;
    strip.reserve(static_cast<qsizetype>(marks.size()));
    for (const TrendPoint& m : marks)
        strip.append(QPointF(static_cast<qreal>(m.timeMs), stripAt));
    marks_->replace(strip);
}

int TrendChart::LineCount() const {
    return static_cast<int>(line_->count());
}

int TrendChart::PointCount() const {
    return static_cast<int>(points_->count());
}

int TrendChart::MarkCount() const {
    return static_cast<int>(marks_->count());
}

}  // namespace ui
