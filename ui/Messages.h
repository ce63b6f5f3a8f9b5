#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ui {

// Every message box of the program goes through here, so that a test can take the text instead of
// a modal box waiting for a click that never comes.
using MessageHook = std::function<void(const QString& text)>;

// Shows text in a modal message box owned by parent (or hands it to the hook, when one is set).
// While the program ends unattended (below), the text also goes to stderr, and the box closes by
// itself.
void ShowMessage(QWidget* parent, const QString& text);

// Installs a hook (an empty one restores the message box) and returns the previous one.
MessageHook SetMessageHook(MessageHook hook);

// A signal ends the program: at a logout, a shutdown or a kill there may be nobody at the screen,
// or no screen at all, and a box that waits for a click would keep the program alive. From the
// first call on, every message is written to stderr and shown, where there is a screen, in a box
// that closes by itself; all such boxes together stay up for UnattendedBoxMs at most, counted
// from that first call. A message shown then means that something failed while the program
// ended, and the program is to end with a failure status.
inline constexpr int UnattendedBoxMs = 5000;
void BeginUnattended();
bool Unattended();
bool FailedWhileUnattended();
// Back to boxes that wait for a click, for a test that began an unattended end.
void EndUnattended();

// A message box that closes by itself after timeoutMs (at once for 0 or less), for whoever
// happens to be at the screen.
void ShowTimedMessage(QWidget* parent, const QString& text, int timeoutMs);

}  // namespace ui
