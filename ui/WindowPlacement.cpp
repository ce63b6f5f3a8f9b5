/*
 * Places a window frame beside another frame without overlapping it, and pulls a frame back inside
 * an available area. PlaceBeside first tries four full-size positions in order (right, left,
 * below, above). Each is moved on screen by KeepOnScreen, and the first that does not touch the
 * main frame wins. Failing that, it fills the free strip on one side if at least the minimum size
 * fits there. Otherwise it takes whichever side covers the least area of the main frame, as
 * measured by Overlap.
 */
#include "ui/WindowPlacement.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ui {

namespace {

// Between the two windows, so that their edges do not merge.
constexpr int Gap = 8;

// The area is computed in 64 bits so that width times height cannot overflow an int.
std::int64_t Overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : std::int64_t{both.width()} * both.height();
}

}  // namespace

QRect KeepOnScreen(const QRect& frame, const QRect& available) {
    const QSize size = frame.size().boundedTo(available.size());
    // QRect's right() is left + width - 1, hence the +1; for example, available 0..1919 and width
    // 800 give a largest left of 1120.
    const int left =
        std::clamp(frame.left(), available.left(), available.right() - size.width() + 1);
    const int top =
        std::clamp(frame.top(), available.top(), available.bottom() - size.height() + 1);
    return QRect(QPoint(left, top), size);
}

QRect PlaceBeside(const QRect& mainFrame, QSize frameSize, QSize minimum, const QRect& available) {
    const QSize size = frameSize.boundedTo(available.size());
    const int w = size.width();
    const int h = size.height();
    const QRect& m = mainFrame;
    const std::array<QRect, 4> sides = {
        QRect(m.right() + 1 + Gap, m.top(), w, h),    // right
        QRect(m.left() - Gap - w, m.top(), w, h),     // left
        QRect(m.left(), m.bottom() + 1 + Gap, w, h),  // below
        QRect(m.left(), m.top() - Gap - h, w, h),     // above
    };
    // Moving a frame on screen can slide it back over the main window, so the test is made after
    // KeepOnScreen.
    for (const QRect& side : sides) {
        const QRect placed = KeepOnScreen(side, available);
        if (!placed.intersects(m)) return placed;
    }

    const QSize least = minimum.boundedTo(size);
    // Width of the strip from Gap past the main frame to the screen's edge: right edges 1919 and
    // 1199 leave 712.
    const int roomRight = available.right() - m.right() - Gap;
    if (roomRight >= least.width())
        return KeepOnScreen(QRect(m.right() + 1 + Gap, m.top(), roomRight, h), available);
    const int roomLeft = m.left() - Gap - available.left();
    if (roomLeft >= least.width())
        return KeepOnScreen(QRect(available.left(), m.top(), roomLeft, h), available);
    const int roomBelow = available.bottom() - m.bottom() - Gap;
    if (roomBelow >= least.height())
        return KeepOnScreen(QRect(m.left(), m.bottom() + 1 + Gap, w, roomBelow), available);
    const int roomAbove = m.top() - Gap - available.top();
    if (roomAbove >= least.height())
        return KeepOnScreen(QRect(m.left(), available.top(), w, roomAbove), available);

    // The strict < keeps the earlier side when overlaps tie.
    QRect best = KeepOnScreen(sides[0], available);
    for (const QRect& side : sides) {
        const QRect placed = KeepOnScreen(side, available);
        if (Overlap(placed, m) < Overlap(best, m)) best = placed;
    }
    return best;
}

}  // namespace ui
