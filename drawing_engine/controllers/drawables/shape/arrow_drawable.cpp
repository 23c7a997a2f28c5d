/*
 * Draws an arrow lying along the x axis and centred at its position, and measures its box. Length
 * is multiplied by the scale, but the head depends on the stroke width alone.
 */
#include "drawing_engine/controllers/drawables/shape/arrow_drawable.h"

#include <QPolygonF>

#include "drawing_engine/extensions/paint_copy.h"

namespace drawing {

void ArrowDrawable::drawObject(QPainter& canvas, const QSizeF&) const {
  const double head = 3 * paint().strokeWidth;
  const double l = length() * scale();
  const QPointF p = position();
  canvas.save();
  if (l > head) {
    paint().applyTo(canvas);
    // The shaft stops where the head begins. With stroke width 4 and scaled length 100, the head
    // is 12 long, so the shaft runs from -50 to 38 and the tip sits at 50.
    canvas.drawLine(p - QPointF(l / 2, 0), p + QPointF(l / 2 - head, 0));
  }
  paintCopy(paint(), std::nullopt, PaintingStyle::fill).applyTo(canvas);
  QPolygonF triangle;
  triangle << p + QPointF(l / 2, 0) << p + QPointF(l / 2 - head, -head / 2) << p + QPointF(l / 2 - head, head / 2);
  canvas.drawPolygon(triangle);
  canvas.restore();
}

QSizeF ArrowDrawable::getSize(double) const {
  const double stroke = paint().strokeWidth;
  return QSizeF(qMax(0.0, length() * scale() + stroke), qMax(0.0, 3 * stroke + stroke));
}

ObjectDrawablePtr ArrowDrawable::copyWith(const ObjectChanges& c) const {
  return std::make_shared<ArrowDrawable>(c.paint.value_or(paint()), changedPosition(c), c.length.value_or(length()),
                                         changedRotation(c), changedScale(c), changedAssists(c));
}

}  // namespace drawing
