/*
 * Starts new shapes with no extent at the given position. The optional paint is handed on
 * unresolved, so for a rectangle the base constructor chooses the default when none is given.
 */
#include "drawing_engine/controllers/factories/shape_factory.h"

#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"

namespace drawing {

ObjectDrawablePtr LineFactory::create(QPointF position, std::optional<Paint> paint) const {
  return std::make_shared<LineDrawable>(std::move(paint), position, 0.0, 0.0, 1.0);
}

ObjectDrawablePtr RectangleFactory::create(QPointF position, std::optional<Paint> paint) const {
  return std::make_shared<RectangleDrawable>(std::move(paint), position, QSizeF(0, 0), 0.0, 1.0);
}

}  // namespace drawing
