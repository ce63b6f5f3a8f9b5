#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message box of the program goes through here, so that a test can take the text instead of
// a modal box waiting for a click that never comes.
using MessageHook = std::function<void(const QString& text)>;

// Shows text in a modal message box owned by parent (or hands it to the hook, when one is set).
void ShowMessage(QWidget* parent, const QString& text);

// Installs a hook (an empty one restores the message box) and returns the previous one.
MessageHook SetMessageHook(MessageHook hook);
