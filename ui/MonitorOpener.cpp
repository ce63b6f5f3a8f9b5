/*
 * Makes and places the traffic monitor window for the main window and keeps its place in a
 * settings section of its own. The window is made on the first Open over the given TrafficTap and
 * placed from the saved geometry if there is one, else beside the parent. Its onClosing hook calls
 * SavePlace, so each close writes the current place back.
 */
#include "ui/MonitorOpener.h"

#include <QGuiApplication>
#include <QScreen>

#include <optional>

#include "config/WindowGeometry.h"
#include "ui/TrafficMonitor.h"
#include "ui/WindowPlacement.h"

using namespace model;
using namespace hostlink;
using namespace monitor;
using namespace config;
using namespace station;

namespace ui {

MonitorOpener::MonitorOpener(TrafficTap& tap) : tap_(tap) {}

MonitorOpener::~MonitorOpener() = default;

void MonitorOpener::Open(QWidget* parent) {
    if (!window_) {
        window_ = std::make_unique<TrafficMonitor>(tap_, parent);
        // Because of this hook, every close saves the place, including the close that Close
        // triggers as the program ends.
        window_->onClosing = [this] { SavePlace(); };
        // The window is placed only when it is made; later opens keep the position it was left at.
        PlaceWindow(parent);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MonitorOpener::Close() {
    if (window_ && window_->isVisible()) window_->close();
}

void MonitorOpener::PlaceWindow(QWidget* parent) {
    TrafficMonitor& window = *window_;
    // The monitor has no frame yet; the main window's is the best guess of it.
    const QSize frame = parent ? parent->frameGeometry().size() - parent->size() : QSize(0, 0);
    const auto put = [&window, frame](const QRect& placed) {
        window.resize(placed.size() - frame);
        window.move(placed.topLeft());
    };

    const std::optional<WindowGeometry> saved =
        iniPath_.empty() ? std::nullopt : LoadWindowGeometry(iniPath_, PlaceSection);
    if (saved) {
        // The saved size is the inner size plus the frame, so the outer rectangle is what is kept
        // on screen; put takes the frame off again.
        const QRect kept(saved->left, saved->top, saved->width + frame.width(),
                         saved->height + frame.height());
        const QScreen* screen = QGuiApplication::screenAt(kept.center());
        // If the saved centre lies on no screen, the parent's screen or the primary screen is used
        // instead. With no screen at all, the window is left unplaced.
        if (!screen) screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) put(KeepOnScreen(kept, screen->availableGeometry()));
        return;
    }
    // With no saved place and no parent screen, the window keeps its default geometry.
    if (!parent || !parent->screen()) return;
    // The minimum is raised to the layout's minimum size hint wherever that hint is larger.
    const QSize least = QSize(MinimumWidth, MinimumHeight).expandedTo(window.minimumSizeHint());
    put(PlaceBeside(parent->frameGeometry(), window.size() + frame, least + frame,
                    parent->screen()->availableGeometry()));
}

void MonitorOpener::SavePlace() {
    if (!window_ || iniPath_.empty()) return;
    // A maximised or minimised window keeps the place it had before.
    if (window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QPoint at = window_->pos();
    const QSize size = window_->size();
    // The stored size is the inner size, which is what PlaceWindow expects when it adds the frame
    // back.
    SaveWindowGeometry(iniPath_, PlaceSection,
                       WindowGeometry{at.x(), at.y(), size.width(), size.height()});
}

}  // namespace ui
