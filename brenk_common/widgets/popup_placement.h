#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace brenk {

// Where a menu or popover opens next to the control that opened it, so that it stays inside
// the window and the screen. All rectangles are in global coordinates.
//
// The popup opens below the anchor. With `PopupAlign::start` its left edge goes on the anchor's,
// or its right edge on the anchor's when the left alignment would run past the window's right
// edge; with `PopupAlign::end` its right edge goes on the anchor's. When there is no room below
// on the screen it opens above the anchor. Last it is moved inside the screen's available area
// (its top-left corner kept on the screen when the popup is larger than the area).
enum class PopupAlign { start, end };
QPoint placePopup(const QRect& anchor, const QSize& popup, const QRect& window, const QRect& screen, int gap = 0,
                  PopupAlign align = PopupAlign::start);

// The same for a widget anchor: its rectangle, its window's frame and the available area of the
// screen it is on.
QPoint popupPositionFor(const QWidget* anchor, const QSize& popup, int gap = 0, PopupAlign align = PopupAlign::start);

// A message floating over `window` (window coordinates) moved off the window's buttons on show
// (the one just pressed among them), so that none is covered: up above them (`upward`) or down
// below them, `gap` pixels clear, as long as the message stays inside the window; where it
// cannot, it stays where it was. `message` itself and what lies inside it do not count.
QRect clearOfButtons(const QWidget* window, const QWidget* message, QRect rect, bool upward, int gap = 8);

// Where a dialog opens over the window it belongs to (global coordinates): no larger than the
// window less `margin` on every side, unless its minimum is, centred on the window, then moved
// inside the screen's available area (its top-left corner kept on the screen when it is larger
// than the area). A dialog that covers the whole window (a full-page form) keeps covering it.
QRect placeDialog(const QSize& dialog, const QSize& minimum, const QRect& window, const QRect& screen, int margin);

// From now on every dialog of the program that belongs to a window and has not been placed by
// its own code opens so: centred on its window and inside the screen. Safe to call again.
void installDialogPlacement();

}  // namespace brenk
