/*
 * Draws and measures a line centred at its position, half of the scaled length to each side.
 * Length 100 at scale 2 reaches 100 each way.
 */
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"

namespace drawing {

void LineDrawable::drawObject(QPainter& canvas, const QSizeF&) const {
  const double half = length() * scale() / 2;
  canvas.save();
  paint().applyTo(canvas);
  canvas.drawLine(position() - QPointF(half, 0), position() + QPointF(half, 0));
  canvas.restore();
}

QSizeF LineDrawable::getSize(double) const {
  const double stroke = paint().strokeWidth;
  return QSizeF(qMax(0.0, length() * scale() + stroke), qMax(0.0, stroke));
}

ObjectDrawablePtr LineDrawable::copyWith(const ObjectChanges& c) const {
  // Length is passed unscaled beside the scale; a scaled length here would be enlarged again when
  // drawn.
  return std::make_shared<LineDrawable>(paint(), changedPosition(c), c.length.value_or(length()),
                                        changedRotation(c), changedScale(c), changedAssists(c));
}

}  // namespace drawing
