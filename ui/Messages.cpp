/*
 * Sends every message either to a test hook or to a message box. An unattended mode also copies
 * each message to stderr, marks the run as failed, and lets boxes stay up only until one shared
 * deadline. The hook and the unattended state are function-local statics. BeginUnattended sets the
 * deadline once, and EndUnattended resets the whole state.
 */
#include "ui/Messages.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

// on is set from BeginUnattended until EndUnattended. failed records that any message arrived
// while on. boxesUntil is the single deadline that all timed boxes share.
struct UnattendedEnd {
    bool on = false;
    bool failed = false;
    QDeadlineTimer boxesUntil;
};

UnattendedEnd& State() {
    static UnattendedEnd state;
    return state;
}

// Platforms that draw for nobody: a box there only delays the end.
bool HasScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
           platform != QLatin1String("minimalegl");
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text) {
    UnattendedEnd& unattended = State();
    // The stderr copy and the failure mark come before the hook check, so a failure is recorded
    // even when a test hook takes the text.
    if (unattended.on) {
        unattended.failed = true;
        std::fprintf(stderr, "%s: %s\n", qPrintable(QApplication::applicationName()),
                     text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    if (Hook()) {
        Hook()(text);
        return;
    }
    if (unattended.on) {
        // The time left shrinks across boxes. For example, 2000 ms after BeginUnattended a box may
        // stay up for 3000 ms at most. Once the deadline has passed, no box is shown at all.
        const auto remaining = unattended.boxesUntil.remainingTime();
        if (HasScreen() && remaining > 0)
            ShowTimedMessage(parent, text, static_cast<int>(remaining));
        return;
    }
    QMessageBox::warning(parent, QApplication::applicationName(), text);
}

MessageHook SetMessageHook(MessageHook hook) {
    MessageHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

void BeginUnattended() {
    UnattendedEnd& unattended = State();
    // A repeated call keeps the first deadline instead of restarting it.
    if (unattended.on) return;
    unattended.on = true;
    unattended.boxesUntil.setRemainingTime(UnattendedBoxMs);
}

bool Unattended() {
    return State().on;
}

bool FailedWhileUnattended() {
    return State().failed;
}

void EndUnattended() {
    State() = UnattendedEnd();
}

void ShowTimedMessage(QWidget* parent, const QString& text, int timeoutMs) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    // The timer's context is the box, so it cannot fire after the box is gone. A negative timeout
    // is raised to 0 and closes the box at once.
    QTimer::singleShot(std::max(timeoutMs, 0), &box, [&box] { box.done(QMessageBox::Ok); });
    box.exec();
}

}  // namespace ui
