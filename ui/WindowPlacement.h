#pragma once

#include <QRect>
#include <QSize>

namespace ui {

// Where a window goes on the screen, worked out from rectangles alone. Every rectangle is a
// window frame on the desktop; available is the free part of the screen (without panels).

// Beside the main window: to its right, else to its left, else below or above it, at full size;
// else to its right or left made narrower, or below or above it made lower, as long as it keeps
// at least minimum; else at full size wherever it covers the least of the main window. A window
// larger than the screen is made smaller to fit.
QRect PlaceBeside(const QRect& mainFrame, QSize frameSize, QSize minimum, const QRect& available);

// A frame kept from an earlier run made to fit available (a screen may have gone or shrunk
// since): no larger than it, and moved into it.
QRect KeepOnScreen(const QRect& frame, const QRect& available);

}  // namespace ui
