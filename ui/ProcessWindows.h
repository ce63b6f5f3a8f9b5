#pragma once

#include <memory>

class QWidget;
namespace station {
class Station;
}

namespace ui {

class TFProcesses;
class TFTrend;

// The main window's "Процессы" window and trend plot: each made on first use and shown where
// Qt places a new window over the main window. Neither is modal.
class ProcessWindows {
public:
    explicit ProcessWindows(station::Station& station);
    ~ProcessWindows();
    ProcessWindows(const ProcessWindows&) = delete;
    ProcessWindows& operator=(const ProcessWindows&) = delete;

    void OpenProcesses(QWidget* parent);
    void OpenTrend(QWidget* parent);
    // Closes whichever is open, as the program ends.
    void Close();

    TFProcesses* Processes() const { return processes_.get(); }
    TFTrend* Trend() const { return trend_.get(); }

private:
    station::Station& station_;
    std::unique_ptr<TFProcesses> processes_;
    std::unique_ptr<TFTrend> trend_;
};

}  // namespace ui
