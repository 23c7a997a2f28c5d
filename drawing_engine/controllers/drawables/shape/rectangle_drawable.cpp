/*
 * Draws a rectangle with rounded corners in its scaled box and makes altered copies that keep the
 * paint.
 */
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"

namespace drawing {

void RectangleDrawable::drawObject(QPainter& canvas, const QSizeF&) const {
  canvas.save();
  paint().applyTo(canvas);
  // The corner radius is not multiplied by the scale here, unlike the box.
  canvas.drawRoundedRect(scaledRect().normalized(), cornerRadius, cornerRadius);
  canvas.restore();
}

ObjectDrawablePtr RectangleDrawable::copyWith(const ObjectChanges& c) const {
  return std::make_shared<RectangleDrawable>(paint(), changedPosition(c), c.size.value_or(size()), changedRotation(c),
                                             changedScale(c), changedAssists(c));
}

}  // namespace drawing
