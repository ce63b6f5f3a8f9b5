#pragma once

#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/TrendChart.h"
#include "ui/TrendModel.h"

namespace Ui {
class TFTrend;
}
namespace station {
class Station;
}
namespace model {
struct MeasurementResults;
}

namespace ui {

// The trend plot of the main window's selected tank: level, bottom water, temperature and
// density over the last minutes. It is not modal. It samples, follows the station and watches
// the host's reads (as a viewer of the traffic tap) only while it is open; closed, it costs
// nothing and forgets what it drew.
class TFTrend : public QWidget {
    Q_OBJECT

public:
    static constexpr int RefreshMs = 1000;

    explicit TFTrend(station::Station& station, QWidget* parent = nullptr);
    ~TFTrend() override;

    // Samples the values, takes in the host's reads and redraws (the timer's work).
    void Refresh();
    // Milliseconds since the epoch; the wall clock unless a test sets another.
    std::function<std::int64_t()> clock;

    TrendModel& Model() { return model_; }
    const TrendChart& Chart(TrendQuantity quantity) const;
    // Open: following the station and attached to the tap; its refresh timer runs.
    bool Following() const { return following_; }
    bool Sampling() const { return refresh_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Follow(bool on);
    void SampleValues(std::int64_t now);
    void SampleMeasured(std::int64_t now, bool shown);
    void TakeHostReads();
    void Redraw(std::int64_t now);
    void ShowTank();

    station::Station& station_;
    std::unique_ptr<Ui::TFTrend> ui_;
    TrendModel model_;
    std::vector<TrendChart> charts_;
    QTimer refresh_;
    std::vector<QMetaObject::Connection> followed_;
    bool following_ = false;
    std::uint64_t nextRow_ = 0;  // the first traffic row not yet looked at
};

}  // namespace ui
