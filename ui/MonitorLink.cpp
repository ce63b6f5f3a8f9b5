/*
 * Ties the traffic monitor window to the dispatcher. A recorder fills the log and counters from
 * dispatcher events and from the fault injector's reports, and the injector writes replies back
 * through the dispatcher. Attach installs the observer, the microsecond handover clock and, when
 * needed, the reply filter; Detach clears all three. The window is made on the first Open and
 * placed from its saved geometry or beside the parent; SavePlace writes its place back.
 */
#include "ui/MonitorLink.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <optional>

#include "config/WindowGeometry.h"
#include "hostlink/Dispatcher.h"
#include "serial/LinkStatus.h"
#include "ui/TrafficMonitor.h"
#include "ui/WindowPlacement.h"

namespace {

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SteadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// log_ and counters_ are declared before recorder_, and delayTimer_ before injector_, so each of
// these exists before the object that is given it here. The recorder stamps entries with
// wall-clock milliseconds, while the injector times its delays on the steady clock.
MonitorLink::MonitorLink(Dispatcher& dispatcher)
    : dispatcher_(dispatcher),
      recorder_(log_, counters_, [] { return QDateTime::currentMSecsSinceEpoch(); }),
      injector_(delayTimer_, SteadyMs,
                [this](std::string_view text) { dispatcher_.WriteReply(text); }) {
    // Each reply the injector handles is reported to the recorder and so shows up in the log and
    // counters.
    injector_.SetReport([this](const WireReport& report) { recorder_.Record(report); });
}

MonitorLink::~MonitorLink() {
    // The window goes first, then Detach clears every dispatcher callback that captures this
    // object. After that the dispatcher holds nothing that points into this object.
    window_.reset();
    Detach();
}

void MonitorLink::Open(QWidget* parent) {
    if (!window_) {
        window_ = std::make_unique<TrafficMonitor>(*this, parent);
        // The window is placed only when it is made. Later opens show it wherever it was last
        // left.
        PlaceWindow(parent);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MonitorLink::Close() {
    if (window_ && window_->isVisible()) window_->close();
}

void MonitorLink::PlaceWindow(QWidget* parent) {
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
        // The saved width and height are the inner size. The frame is added back to get the outer
        // rectangle that is checked against the screen, and put takes it off again.
        const QRect kept(saved->left, saved->top, saved->width + frame.width(),
                         saved->height + frame.height());
        const QScreen* screen = QGuiApplication::screenAt(kept.center());
        // If the saved centre lies on no screen, the parent's screen is used, or else the primary
        // screen.
        if (!screen) screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) put(KeepOnScreen(kept, screen->availableGeometry()));
        return;
    }
    // With no saved place and no parent screen, the window keeps its default size and position.
    if (!parent || !parent->screen()) return;
    // The least size is the larger of the fixed minimum and what the layout needs, in each
    // dimension.
    const QSize least = QSize(MinimumWidth, MinimumHeight).expandedTo(window.minimumSizeHint());
    put(PlaceBeside(parent->frameGeometry(), window.size() + frame, least + frame,
                    parent->screen()->availableGeometry()));
}

void MonitorLink::SavePlace() {
    if (!window_ || iniPath_.empty()) return;
    // A maximised or minimised window keeps the place it had before.
    if (window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QPoint at = window_->pos();
    const QSize size = window_->size();
    SaveWindowGeometry(iniPath_, PlaceSection,
                       WindowGeometry{at.x(), at.y(), size.width(), size.height()});
}

void MonitorLink::Attach() {
    if (attached_) return;
    attached_ = true;
    // The dispatcher gets the handover clock in microseconds, while the injector's clock runs in
    // milliseconds.
    dispatcher_.SetHandoverClock(SteadyUs);
    dispatcher_.SetObserver([this](const DispatchEvent& event) { recorder_.Record(event); });
    InstallFilter();
}

void MonitorLink::Detach() {
    if (!attached_) return;
    attached_ = false;
    dispatcher_.SetReplyFilter(nullptr);
    dispatcher_.SetObserver({});
    dispatcher_.SetHandoverClock({});
}

void MonitorLink::SetFaults(const FaultSettings& settings) {
    injector_.SetSettings(settings);
    InstallFilter();
}

void MonitorLink::InstallFilter() {
    if (!attached_) return;
    // With every fault off the replies take the dispatcher's own path; replies still held back
    // keep the filter in place so that none is overtaken.
    const bool needed = injector_.Settings().AnyOn() || injector_.Held() > 0;
    dispatcher_.SetReplyFilter(needed ? &injector_ : nullptr);
}

void MonitorLink::LinkStatus(std::string_view text) {
    // Failed writes are counted only while the monitor is attached; at other times this text is
    // ignored.
    if (attached_ && text == StatusWriteFailed) recorder_.RecordTransmissionError();
}
