#pragma once

#include "drawing_engine/controllers/drawables/shape/shape_drawable.h"

namespace drawing {

// The oval inscribed in the box centred at the position.
class OvalDrawable : public Sized2DDrawable {
 public:
  using Sized2DDrawable::Sized2DDrawable;
  void drawObject(QPainter& canvas, const QSizeF& size) const override;
  // Accepts assists, position, rotation, scale and size; the paint stays.
  ObjectDrawablePtr copyWith(const ObjectChanges& changes) const override;
};

}  // namespace drawing
