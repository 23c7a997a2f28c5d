#include "brenk_common/widgets/popup_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace brenk {

QPoint placePopup(const QRect& anchor, const QSize& popup, const QRect& window, const QRect& screen, int gap,
                  PopupAlign align) {
  const int endAligned = anchor.right() + 1 - popup.width();
  int x = align == PopupAlign::end ? endAligned : anchor.left();
  const QRect bounds = window.isValid() ? window.intersected(screen.isValid() ? screen : window) : screen;
  if (align == PopupAlign::start && bounds.isValid() && x + popup.width() - 1 > bounds.right()) x = endAligned;
  int y = anchor.bottom() + 1 + gap;
  if (screen.isValid() && y + popup.height() - 1 > screen.bottom()) {
    const int above = anchor.top() - gap - popup.height();
    if (above >= screen.top()) y = above;
  }
  if (screen.isValid()) {
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - popup.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - popup.height()));
  }
  return {x, y};
}

QPoint popupPositionFor(const QWidget* anchor, const QSize& popup, int gap, PopupAlign align) {
  if (!anchor) return {};
  const QRect rect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  const QWidget* window = anchor->window();
  const QRect frame = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : QRect();
  const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
  return placePopup(rect, popup, frame, screen ? screen->availableGeometry() : QRect(), gap, align);
}

}  // namespace brenk
