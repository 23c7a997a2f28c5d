/*
 * Draws an oval within its scaled box and makes altered copies that keep the paint.
 */
#include "drawing_engine/controllers/drawables/shape/oval_drawable.h"

namespace drawing {

void OvalDrawable::drawObject(QPainter& canvas, const QSizeF&) const {
  canvas.save();
  paint().applyTo(canvas);
  // Normalizing turns a negative width or height into a positive one over the same area.
  canvas.drawEllipse(scaledRect().normalized());
  canvas.restore();
}

ObjectDrawablePtr OvalDrawable::copyWith(const ObjectChanges& c) const {
  return std::make_shared<OvalDrawable>(paint(), changedPosition(c), c.size.value_or(size()), changedRotation(c),
                                        changedScale(c), changedAssists(c));
}

}  // namespace drawing
