#include "ui/TFTrend.h"

#include <QDateTime>
#include <QHideEvent>
#include <QShowEvent>

#include <algorithm>

#include "monitor/TrafficLog.h"
#include "station/Station.h"
#include "station/TrafficTap.h"
#include "ui_TFTrend.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;

namespace ui {

namespace {

TrendValues ValuesOf(const STankParams& tank) {
    return {tank.Hoil / 10.0, tank.Hh2o / 10.0, tank.T / 10.0, tank.P / 10.0};
}

}  // namespace

TFTrend::TFTrend(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window),
      clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      station_(station),
      ui_(std::make_unique<Ui::TFTrend>()) {
    ui_->setupUi(this);
    charts_.reserve(TrendQuantityCount);
    charts_.emplace_back(*ui_->LevelChart, QStringLiteral("Уровень НП, мм"), true);
    charts_.emplace_back(*ui_->WaterChart, QStringLiteral("Уровень ПТВ, мм"), false);
    charts_.emplace_back(*ui_->TemperatureChart, QStringLiteral("Температура, °C"), false);
    charts_.emplace_back(*ui_->DensityChart, QStringLiteral("Плотность, кг/м3"), false);
    ui_->SpanLabel->setText(QStringLiteral("Последние %1 мин").arg(model_.WindowMs() / 60000));

    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, [this] { Refresh(); });
}

TFTrend::~TFTrend() {
    Follow(false);
}

const TrendChart& TFTrend::Chart(TrendQuantity quantity) const {
    return charts_[static_cast<std::size_t>(quantity)];
}

void TFTrend::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Follow(true);
}

void TFTrend::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window is still open; only closing it stops the work.
    if (event->spontaneous()) return;
    Follow(false);
}

void TFTrend::Follow(bool on) {
    if (on == following_) return;
    following_ = on;
    if (!on) {
        refresh_.stop();
        for (const QMetaObject::Connection& c : followed_)
            disconnect(c);
        followed_.clear();
        station_.Tap().Detach(this);
        model_.Clear();
        return;
    }
    // The values moved: sampled at once, so that a step is drawn where it happened; drawn with
    // the next refresh.
    followed_.push_back(
        connect(&station_, &Station::tanksChanged, this, [this] { SampleValues(clock()); }));
    // The reads made so far were answered from the snapshots before this one, however close in
    // time they are: they are taken in first.
    followed_.push_back(
        connect(&station_, &Station::measurementEnded, this, [this](const MeasurementResults&) {
            TakeHostReads();
            SampleMeasured(clock(), true);
        }));
    followed_.push_back(connect(&station_, &Station::currentTankChanged, this, [this] {
        ShowTank();
        Redraw(clock());
    }));
    station_.Tap().Attach(this);
    nextRow_ = station_.Tap().Log().NextSeq();
    // What the host is answered from until the next measurement ends.
    const std::int64_t now = clock();
    SampleMeasured(now, false);
    ShowTank();
    Refresh();
    refresh_.start();
}

void TFTrend::Refresh() {
    if (!following_) return;
    const std::int64_t now = clock();
    SampleValues(now);
    TakeHostReads();
    model_.DropBefore(now);
    Redraw(now);
}

void TFTrend::SampleValues(std::int64_t now) {
    const SystemState& state = station_.State();
    for (int tank = 0; tank < TankCount; ++tank)
        model_.AddValues(tank, now, ValuesOf(state.Tanks[tank]));
}

void TFTrend::SampleMeasured(std::int64_t now, bool shown) {
    const SystemState& state = station_.State();
    for (int tank = 0; tank < TankCount; ++tank)
        model_.AddMeasured(tank, now, ValuesOf(state.Measured[tank]), shown);
}

void TFTrend::TakeHostReads() {
    // The rows the tap recorded since the last look; rows the ring or a clear has dropped
    // meanwhile are gone.
    const TrafficLog& log = station_.Tap().Log();
    nextRow_ = std::max(nextRow_, log.FirstSeq());
    for (; nextRow_ < log.NextSeq(); ++nextRow_) {
        const TrafficRow* row = log.Find(nextRow_);
        if (!row || row->direction != TrafficDirection::Received ||
            row->outcome != DispatchOutcome::Answered)
            continue;
        if (const auto read = TrendModel::ReadOf(row->text)) model_.AddHostRead(row->timeMs, *read);
    }
}

void TFTrend::Redraw(std::int64_t now) {
    const int tank = station_.SelectedTank();
    for (int q = 0; q < TrendQuantityCount; ++q) {
        const auto quantity = static_cast<TrendQuantity>(q);
        charts_[q].Show(model_.Line(tank, quantity), model_.Points(tank, quantity),
                        model_.Marks(tank, quantity), now - model_.WindowMs(), now);
    }
}

void TFTrend::ShowTank() {
    ui_->TankLabel->setText(QStringLiteral("Резервуар № %1").arg(station_.SelectedTank() + 1));
}

}  // namespace ui
