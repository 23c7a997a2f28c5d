/*
 * Gives a window with see-through parts either a translucent background or a mask, depending on
 * whether compositing is on at set-up. A named child object of the window keeps the shape function
 * in both cases, and seeThroughCardRect finds it by that name. Only on an opaque window does that
 * keeper also filter events and reapply the mask. The shape functions are evaluated anew at each
 * use, so they follow the current geometry.
 */
#include "brenk_common/widgets/see_through_window.h"

#include <QEvent>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "brenk_common/platform/display/compositing_watch.h"

namespace brenk {

namespace {

const QString kMaskKeeperName = QStringLiteral("seeThroughWindowMask");

// Keeps a see-through window's shape; on an opaque window it also keeps the mask on it.
class WindowShapeMask : public QObject {
 public:
  WindowShapeMask(QWidget* window, WindowShape shape, bool masks)
      : QObject(window), window_(window), shape_(std::move(shape)), masks_(masks) {
    setObjectName(kMaskKeeperName);
    // On a translucent window the keeper only holds the shape for seeThroughCardRect.
    if (!masks_) return;
    window->installEventFilter(this);
    apply();
  }
  QPainterPath shape() const { return window_ && shape_ ? shape_(*window_) : QPainterPath(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      // Masked at once so the window does not appear uncut, then again after the layout has
      // settled.
      case QEvent::Show: apply(); [[fallthrough]];
      case QEvent::Resize:
      case QEvent::LayoutRequest:
        // The children take their new places once the event has been handled.
        if (!pending_) {
          // A burst of resizes and layout requests shares one queued update; the flag is cleared
          // before apply() so that later events can queue another.
          pending_ = true;
          QTimer::singleShot(0, this, [this] {
            pending_ = false;
            apply();
          });
        }
        break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void apply() {
    if (!window_) return;
    const QPainterPath path = shape_(*window_);
    if (path.isEmpty()) {
      window_->clearMask();
      return;
    }
    const QRegion region(path.toFillPolygon().toPolygon());
    // Resizes often leave the region unchanged, and setting the same mask again would be wasted
    // work.
    if (region != window_->mask()) window_->setMask(region);
  }

  QPointer<QWidget> window_;
  WindowShape shape_;
  bool masks_;
  bool pending_ = false;
};

}  // namespace

void setUpSeeThroughWindow(QWidget* window, WindowShape shape) {
  if (!window) return;
  // A window set up again (a style polishes a widget more than once) keeps one mask keeper.
  for (QObject* child : window->findChildren<QObject*>(kMaskKeeperName, Qt::FindDirectChildrenOnly)) {
    // Deleted at once rather than later, so the old keeper can neither be found by name nor
    // reapply its mask. A child of another type with the same name casts to null and is left
    // alone.
    delete dynamic_cast<WindowShapeMask*>(child);
  }
  if (CompositingWatch::instance().composited()) {
    window->setAttribute(Qt::WA_TranslucentBackground, true);
    // Drops a mask left by an earlier set-up without compositing.
    window->clearMask();
    if (shape) new WindowShapeMask(window, std::move(shape), false);
    return;
  }
  window->setAttribute(Qt::WA_TranslucentBackground, false);
  // Qt turns this attribute on along with WA_TranslucentBackground but does not turn it off again
  // with it, so an opaque window needs it cleared separately.
  window->setAttribute(Qt::WA_NoSystemBackground, false);
  if (shape) new WindowShapeMask(window, std::move(shape), true);
}

QRect seeThroughCardRect(const QWidget& window) {
  for (QObject* child : window.findChildren<QObject*>(kMaskKeeperName, Qt::FindDirectChildrenOnly)) {
    if (auto* keeper = dynamic_cast<WindowShapeMask*>(child)) return keeper->shape().boundingRect().toAlignedRect();
  }
  return {};
}

WindowShape roundedWindowShape(qreal radius, QMarginsF margins) {
  return [radius, margins](const QWidget& window) {
    QPainterPath path;
    path.addRoundedRect(QRectF(window.rect()).marginsRemoved(margins), radius, radius);
    return path;
  };
}

WindowShape roundedChildShape(const QWidget* child, qreal radius) {
  // The shape can outlive the child; once the child is gone the path is empty, which clears the
  // mask.
  QPointer<const QWidget> guard = child;
  return [guard, radius](const QWidget& window) {
    QPainterPath path;
    if (!guard) return path;
    // mapTo needs `window` to be an ancestor of the child.
    const QRect area(guard->mapTo(&window, QPoint(0, 0)), guard->size());
    path.addRoundedRect(QRectF(area), radius, radius);
    return path;
  };
}

}  // namespace brenk
