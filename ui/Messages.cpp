#include "ui/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text) {
    if (Hook()) {
        Hook()(text);
        return;
    }
    QMessageBox::warning(parent, QApplication::applicationName(), text);
}

MessageHook SetMessageHook(MessageHook hook) {
    MessageHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}
