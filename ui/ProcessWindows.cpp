/*
 * Keeps one processes window and one trend window over the station. Each is made on its first open
 * and only raised on later opens. Close shuts only the windows that are visible.
 */
#include "ui/ProcessWindows.h"

#include "ui/TFProcesses.h"
#include "ui/TFTrend.h"

using namespace model;
using namespace station;

namespace ui {

namespace {

void Raise(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

ProcessWindows::ProcessWindows(Station& station) : station_(station) {}

ProcessWindows::~ProcessWindows() = default;

void ProcessWindows::OpenProcesses(QWidget* parent) {
    // The parent given on the first call is kept; once the window exists, a later call's parent is
    // not used.
    if (!processes_) processes_ = std::make_unique<TFProcesses>(station_, parent);
    Raise(*processes_);
}

void ProcessWindows::OpenTrend(QWidget* parent) {
    if (!trend_) trend_ = std::make_unique<TFTrend>(station_, parent);
    Raise(*trend_);
}

void ProcessWindows::Close() {
    if (processes_ && processes_->isVisible()) processes_->close();
    if (trend_ && trend_->isVisible()) trend_->close();
}

}  // namespace ui
