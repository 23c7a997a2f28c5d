#pragma once

#include "drawing_engine/controllers/drawables/shape/shape_drawable.h"

namespace drawing {

// A rectangle centred at the position with corners of radius 5 at any scale.
class RectangleDrawable : public Sized2DDrawable {
 public:
  static constexpr double cornerRadius = 5;
  using Sized2DDrawable::Sized2DDrawable;
  void drawObject(QPainter& canvas, const QSizeF& size) const override;
  // Accepts assists, position, rotation, scale and size; the paint stays.
  ObjectDrawablePtr copyWith(const ObjectChanges& changes) const override;
};

}  // namespace drawing
