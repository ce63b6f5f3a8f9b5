#pragma once

#include <memory>
#include <string>
#include <string_view>

class QWidget;
namespace station {
class TrafficTap;
}

namespace ui {

class TrafficMonitor;

// The traffic monitor window of the main window: made on first use, opened where the operator
// left it last time (a section of its own in Sondrix.ini), else beside the main window.
class MonitorOpener {
public:
    // Where the operator left the window.
    static constexpr std::string_view PlaceSection = "TRAFFIC MONITOR";
    // Narrower or lower than this (or than its layout allows), the window covers the main
    // window rather than shrink.
    static constexpr int MinimumWidth = 640;
    static constexpr int MinimumHeight = 400;

    explicit MonitorOpener(station::TrafficTap& tap);
    ~MonitorOpener();
    MonitorOpener(const MonitorOpener&) = delete;
    MonitorOpener& operator=(const MonitorOpener&) = delete;

    // The settings file that keeps the window's place; none, and the place is not kept.
    void SetIniPath(std::string path) { iniPath_ = std::move(path); }

    // Shows the window; it is not modal.
    void Open(QWidget* parent);
    // Closes the window if it is open (which keeps its place), as the program ends.
    void Close();
    TrafficMonitor* Window() const { return window_.get(); }

private:
    void PlaceWindow(QWidget* parent);
    // A failed save is not reported: the place is a convenience, and the settings' own save
    // reports a file that cannot be written.
    void SavePlace();

    station::TrafficTap& tap_;
    std::string iniPath_;
    std::unique_ptr<TrafficMonitor> window_;
};

}  // namespace ui
