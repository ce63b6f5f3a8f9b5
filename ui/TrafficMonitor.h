#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/TrafficTableModel.h"

namespace Ui {
class TrafficMonitor;
}
namespace station {
class TrafficTap;
}

namespace ui {

class FaultPanel;

// The traffic monitor: every text received and every reply sent, decoded, with the counters
// and the fault panel. It is not modal. It records only while it is open, and its list and
// counters catch up every RefreshMs, never once per frame.
class TrafficMonitor : public QWidget {
    Q_OBJECT

public:
    static constexpr int RefreshMs = 100;

    TrafficMonitor(station::TrafficTap& link, QWidget* parent = nullptr);
    ~TrafficMonitor() override;

    // Brings the list, the counters and the fault panel up to date (the timer's work).
    void Refresh();
    // Writes every listed row as CSV; false when the file cannot be written.
    bool SaveCsv(const QString& path) const;

    TrafficTableModel& Model() { return model_; }
    // Called as the window is closed (not when minimised), before it stops recording.
    std::function<void()> onClosing;
    FaultPanel& Faults();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Clear();
    void CopySelection();
    void SaveAs();
    void ShowCounters();
    void ShowDetail();

    station::TrafficTap& link_;
    std::unique_ptr<Ui::TrafficMonitor> ui_;
    TrafficTableModel model_;
    QTimer refresh_;
    std::uint64_t faultsSeen_ = 0;
};

}  // namespace ui
