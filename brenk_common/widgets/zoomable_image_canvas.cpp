/*
 * Shows an image under a pan and zoom transform. Drags, wheel turns and pinches are turned into
 * widget-space changes that end in setViewTransform, which stores the transform and schedules a
 * repaint. The image is fitted again at each paint, so a resize needs no change to the transform.
 */
#include "brenk_common/widgets/zoomable_image_canvas.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace brenk {

namespace {
// A uniform scale of 2 has determinant 4, whose root is 2; translation does not count, and abs()
// covers mirroring.
double canvasTransformScale(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }
}  // namespace

ZoomableImageCanvas::ZoomableImageCanvas(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_AcceptTouchEvents);
  setCursor(Qt::OpenHandCursor);
}

void ZoomableImageCanvas::setImage(QImage image) {
  image_ = std::move(image);
  update();
}

// Takes the transform as given: the scale limits are applied only in gestureZoom.
void ZoomableImageCanvas::setViewTransform(const QTransform& transform) {
  transform_ = transform;
  update();
}

void ZoomableImageCanvas::gestureZoom(double factor, QPointF anchor) {
  const double current = canvasTransformScale(transform_);
  // At scale 3 a factor of 2 asks for 6, which is clamped to 4, so the factor applied is 4/3.
  const double target = std::clamp(current * factor, kMinScale, kMaxScale);
  if (current <= 0) return;
  const double applied = target / current;
  // Keep the point under the anchor where it is.
  QTransform zoom;
  // These calls compose in reverse: a point is first moved by minus the anchor, then scaled, then
  // moved back.
  zoom.translate(anchor.x(), anchor.y());
  zoom.scale(applied, applied);
  zoom.translate(-anchor.x(), -anchor.y());
  // On the right, the zoom acts after the current view, in the widget coordinates the anchor is
  // given in.
  setViewTransform(transform_ * zoom);
}

void ZoomableImageCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (image_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // A 200x100 image in a 400x400 widget becomes 400x200, placed at (0, 100).
  const QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
  const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.setTransform(transform_);
  painter.drawImage(target, image_);
}

void ZoomableImageCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
  }
}

void ZoomableImageCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_) return;
  const QPointF delta = event->position() - *dragFrom_;
  // Moving the start point makes each delta cover only the step since the last move.
  dragFrom_ = event->position();
  setViewTransform(transform_ * QTransform::fromTranslate(delta.x(), delta.y()));
}

void ZoomableImageCanvas::mouseReleaseEvent(QMouseEvent*) {
  dragFrom_.reset();
  setCursor(Qt::OpenHandCursor);
}

void ZoomableImageCanvas::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // A usual wheel notch of 120 gives about 1.2, and a notch back gives the inverse.
    gestureZoom(std::pow(1.0015, event->angleDelta().y()), event->position());
    event->accept();
    return;
  }
  // Without pixel deltas a notch of 120 pans by 30 pixels.
  const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
  setViewTransform(transform_ * QTransform::fromTranslate(delta.x(), delta.y()));
  event->accept();
}

bool ZoomableImageCanvas::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      gestureZoom(1.0 + gesture->value(), gesture->position());
      return true;
    }
  }
  // The base class dispatches to the mouse, wheel and paint handlers above.
  return QWidget::event(event);
}

}  // namespace brenk
