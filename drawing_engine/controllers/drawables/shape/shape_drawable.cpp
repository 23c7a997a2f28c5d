/*
 * Supplies the paint fallback and the box arithmetic that sized shapes share. The constructors
 * settle the paint once, and the box methods then derive their results from the unscaled size and
 * the scale.
 */
#include "drawing_engine/controllers/drawables/shape/shape_drawable.h"

namespace drawing {

const Paint& ShapeDrawable::defaultPaint() {
  static const Paint paint = [] {
    Paint p;
    p.color = QColor(0, 0, 0);
    p.strokeWidth = 2;
    p.style = PaintingStyle::stroke;
    p.strokeCap = Qt::RoundCap;
    return p;
  }();
  return paint;
}

Sized1DDrawable::Sized1DDrawable(std::optional<Paint> paint, QPointF position, double length, double rotationAngle,
                                 double scale, AssistSet assists)
    : ObjectDrawable(position, rotationAngle, scale, std::move(assists)),
      length_(length),
      paint_(paint.value_or(defaultPaint())) {}

Sized2DDrawable::Sized2DDrawable(std::optional<Paint> paint, QPointF position, QSizeF size, double rotationAngle,
                                 double scale, AssistSet assists)
    : ObjectDrawable(position, rotationAngle, scale, std::move(assists)),
      size_(size),
      paint_(paint.value_or(defaultPaint())) {}

QSizeF Sized2DDrawable::getSize(double) const {
  // The stroke width is added after scaling, so the scale doesn't widen it: width 10 at scale 2
  // with stroke 2 gives 22.
  const double w = size_.width() * scale() + paint_.strokeWidth;
  const double h = size_.height() * scale() + paint_.strokeWidth;
  return QSizeF(qMax(0.0, w), qMax(0.0, h));
}

// Leaves the stroke out, unlike getSize: width 10 at scale 2, centred at x 50, spans 40 to 60.
QRectF Sized2DDrawable::scaledRect() const {
  const double w = size_.width() * scale();
  const double h = size_.height() * scale();
  return QRectF(position().x() - w / 2, position().y() - h / 2, w, h);
}

}  // namespace drawing
