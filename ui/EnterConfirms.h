#pragma once

#include <functional>

class QLineEdit;

namespace ui {

// The habit of every edit box whose value is taken over only when the operator confirms it:
// Enter calls confirm, and goes no further, so that a dialog's default button never sees it;
// moving to another control of the window calls leave, which gives up a text not confirmed. A
// context menu or a switch of windows keeps what was typed.
void EnterConfirms(QLineEdit* edit, std::function<void()> confirm, std::function<void()> leave);

}  // namespace ui
