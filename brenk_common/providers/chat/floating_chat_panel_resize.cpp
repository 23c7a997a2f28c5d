/*
 * Turns a drag on the floating panel's border into a new size and top-left corner. handleAt picks
 * the grip when the drag begins; newSize and newPosition then take the values from the start of
 * the drag and the whole delta since, so repeated calls do not add up. Both use the same table of
 * signs, and nothing is stored between calls.
 */
#include "brenk_common/providers/chat/floating_chat_panel_resize.h"

#include <QtMath>
#include <algorithm>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"

namespace brenk {

namespace {

// The distance is measured as a circle and includes its edge: (8, 8) is about 11.3 from the corner
// and inside, (9, 9) about 12.7 and outside.
bool panelResizeWithin(const QPointF& a, const QPointF& b) {
  return qHypot(a.x() - b.x(), a.y() - b.y()) <= FloatingChatPanelResize::kHandleDistance;
}

// Which sides of the card a grip moves: -1 the left/top side, +1 the right/bottom side, 0 none.
struct PanelResizeSides {
  int horizontal = 0;
  int vertical = 0;
};

// The signs multiply the drag's delta, so a side marked 0 ignores movement along its axis.
PanelResizeSides panelResizeSidesOf(ChatPanelResizeHandle handle) {
  switch (handle) {
    case ChatPanelResizeHandle::topLeft: return {-1, -1};
    case ChatPanelResizeHandle::topRight: return {1, -1};
    case ChatPanelResizeHandle::bottomLeft: return {-1, 1};
    case ChatPanelResizeHandle::bottomRight: return {1, 1};
    case ChatPanelResizeHandle::top: return {0, -1};
    case ChatPanelResizeHandle::bottom: return {0, 1};
    case ChatPanelResizeHandle::left: return {-1, 0};
    case ChatPanelResizeHandle::right: return {1, 0};
    case ChatPanelResizeHandle::none: break;
  }
  return {};
}

}  // namespace

// On a 500 × 650 card (250, 5) is the top grip. The point (9, 9) gives none: it lies outside the
// corner circle, yet too near the corner for either edge strip.
ChatPanelResizeHandle FloatingChatPanelResize::handleAt(const QPointF& point, const QSizeF& card) {
  const double x = point.x();
  const double y = point.y();
  const double w = card.width();
  const double h = card.height();
  const double d = kHandleDistance;
  if (panelResizeWithin(point, {0, 0})) return ChatPanelResizeHandle::topLeft;
  if (panelResizeWithin(point, {w, 0})) return ChatPanelResizeHandle::topRight;
  if (panelResizeWithin(point, {0, h})) return ChatPanelResizeHandle::bottomLeft;
  if (panelResizeWithin(point, {w, h})) return ChatPanelResizeHandle::bottomRight;
  const bool acrossInner = x > d && x < w - d;
  const bool downInner = y > d && y < h - d;
  if (y < d && acrossInner) return ChatPanelResizeHandle::top;
  if (y > h - d && acrossInner) return ChatPanelResizeHandle::bottom;
  if (x < d && downInner) return ChatPanelResizeHandle::left;
  if (x > w - d && downInner) return ChatPanelResizeHandle::right;
  return ChatPanelResizeHandle::none;
}

// A left grip dragged by -30 widens 500 to 530; dragged by 150 it would give 350 and is held at
// 400.
QSizeF FloatingChatPanelResize::newSize(ChatPanelResizeHandle handle, const QSizeF& startSize, const QPointF& delta) {
  if (handle == ChatPanelResizeHandle::none) return startSize;
  const PanelResizeSides sides = panelResizeSidesOf(handle);
  const double width = startSize.width() + sides.horizontal * delta.x();
  const double height = startSize.height() + sides.vertical * delta.y();
  return {std::max(width, FloatingChatPanelState::kMinWidth), std::max(height, FloatingChatPanelState::kMinHeight)};
}

// Only a left or top grip moves the origin. Dragged by -30 from x 100 with width 500, the panel
// starts at 70 and is 530 wide, so its right edge stays at 600.
QPointF FloatingChatPanelResize::newPosition(ChatPanelResizeHandle handle, const QPointF& startPosition,
                                             const QPointF& delta) {
  const PanelResizeSides sides = panelResizeSidesOf(handle);
  return {startPosition.x() + (sides.horizontal < 0 ? delta.x() : 0),
          startPosition.y() + (sides.vertical < 0 ? delta.y() : 0)};
}

}  // namespace brenk
