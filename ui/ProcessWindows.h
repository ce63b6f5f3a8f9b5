#pragma once

#include <memory>

class QWidget;
class Station;
class TFProcesses;
class TFTrend;

// The main window's "Процессы" window and trend plot: each made on first use and shown where
// Qt places a new window over the main window. Neither is modal.
class ProcessWindows {
public:
    explicit ProcessWindows(Station& station);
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
    Station& station_;
    std::unique_ptr<TFProcesses> processes_;
    std::unique_ptr<TFTrend> trend_;
};
