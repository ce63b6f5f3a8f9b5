#pragma once

#include <functional>

class QLineEdit;
class QWidget;

namespace ui {

// The habit of every edit box whose value is taken over only when the operator confirms it:
// Enter calls confirm, and goes no further, so that a dialog's default button never sees it;
// moving to another control of the window calls leave, which gives up a text not confirmed. A
// context menu or a switch of windows keeps what was typed.
void EnterConfirms(QLineEdit* edit, std::function<void()> confirm, std::function<void()> leave);

// Ends the habit for every edit box of a window. The window's destructor calls it first: its edit
// boxes lose their focus while QWidget takes them apart, after the window's own part is gone, and
// leave must not run on what is left of it.
void StopConfirming(QWidget* window);

}  // namespace ui
