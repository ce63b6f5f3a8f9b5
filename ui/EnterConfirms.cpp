/*
 * Attaches to an edit box a child object that filters its events, turning Enter into a call to
 * confirm and a loss of focus into a call to leave. The filter's parent is the edit, so it is
 * deleted with it. Every filter carries one fixed object name, which is how StopConfirming finds
 * and deletes all of them under a window.
 */
#include "ui/EnterConfirms.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <utility>

namespace ui {

namespace {

const QString WatchName = QStringLiteral("EnterWatch");

// Watches one edit box, and goes with it.
class EnterWatch : public QObject {
public:
    EnterWatch(QLineEdit* edit, std::function<void()> confirm, std::function<void()> leave)
        : QObject(edit), confirm_(std::move(confirm)), leave_(std::move(leave)) {
        setObjectName(WatchName);
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                confirm_();
                // Returning true consumes the key, so neither the edit nor a dialog's default
                // button receives it.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to a window switch or a popup such as a context menu does not call leave.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) leave_();
        }
        // Focus-out is never consumed: the edit still gets it after leave has run.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> confirm_;
    std::function<void()> leave_;
};

}  // namespace

void EnterConfirms(QLineEdit* edit, std::function<void()> confirm, std::function<void()> leave) {
    // The edit, as the QObject parent, owns the watch, so no pointer is kept. Calling this twice
    // on one edit installs two watches, and both fire.
    new EnterWatch(edit, std::move(confirm), std::move(leave));
}

void StopConfirming(QWidget* window) {
    // findChildren searches recursively, so edits nested at any depth under the window are
    // covered.
    for (QObject* watch : window->findChildren<QObject*>(WatchName))
        delete watch;
}

}  // namespace ui
