/*
 * Turns wheel and mouse input on a scroll area's viewport into one running pull distance and calls
 * back when it reaches the threshold. The event filter adds up wheel steps or measures a
 * left-button drag, and both feed the same counter and the same fired flag. That flag holds back
 * further calls until the gesture is reset.
 */
#include "kestrova/screens/tickets/pull_to_refresh.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace kestrova {

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, std::function<void()> onRefresh, int threshold)
    : QObject(area), area_(area), onRefresh_(std::move(onRefresh)), threshold_(threshold) {
  area_->viewport()->installEventFilter(this);
}

bool PullToRefresh::atTop() const {
  const QScrollBar* bar = area_->verticalScrollBar();
  return !bar || bar->value() <= bar->minimum();
}

void PullToRefresh::pulled(int pixels) {
  pulled_ = std::max(0, pixels);
  // Once fired, a pull stays spent until a wheel step down or away from the top, a new press at
  // the top, or a release clears the flag.
  if (fired_ || pulled_ < threshold_) return;
  fired_ = true;
  if (onRefresh_) onRefresh_();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // Without a pixel delta, a wheel notch of 120 angle units counts as 120 / 3 = 40 pixels, so
      // two notches reach the default threshold of 80.
      const int dy = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 3;
      if (dy > 0 && atTop()) {
        pulled(pulled_ + dy);
        return true;
      }
      pulled_ = 0;
      fired_ = false;
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::LeftButton && atTop()) {
        dragging_ = true;
        dragStart_ = press->position().toPoint();
        pulled_ = 0;
        fired_ = false;
      }
      break;
    }
    case QEvent::MouseMove:
      if (dragging_) pulled(static_cast<QMouseEvent*>(event)->position().toPoint().y() - dragStart_.y());
      break;
    case QEvent::MouseButtonRelease:
      dragging_ = false;
      pulled_ = 0;
      fired_ = false;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrova
