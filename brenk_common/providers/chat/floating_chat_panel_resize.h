#pragma once

#include <QPointF>
#include <QSizeF>

namespace brenk {

// The eight grips of a floating panel's border, or none.
enum class ChatPanelResizeHandle { none, topLeft, topRight, bottomLeft, bottomRight, top, bottom, left, right };

// Resizing the floating panel by one of its grips: which grip lies under the pointer, and the
// size and top-left a drag by `delta` gives from where the drag started.
struct FloatingChatPanelResize {
  static constexpr double kHandleDistance = 12;

  // `point` relative to a card of `card`; corners (within 12 px of the corner point) win over
  // edges (a 12 px strip between the corner zones).
  static ChatPanelResizeHandle handleAt(const QPointF& point, const QSizeF& card);
  // At least 400 × 300; the upper limits are the placement controller's.
  static QSizeF newSize(ChatPanelResizeHandle handle, const QSizeF& startSize, const QPointF& delta);
  // Follows the full delta on the grip's sides, also where the size stopped at a limit.
  static QPointF newPosition(ChatPanelResizeHandle handle, const QPointF& startPosition, const QPointF& delta);
};

}  // namespace brenk
