#pragma once

#include "drawing_engine/controllers/drawables/shape/shape_drawable.h"

namespace drawing {

// A straight line of `length` centred at the position, horizontal before rotation.
class LineDrawable : public Sized1DDrawable {
 public:
  using Sized1DDrawable::Sized1DDrawable;
  void drawObject(QPainter& canvas, const QSizeF& size) const override;
  QSizeF getSize(double maxWidth = std::numeric_limits<double>::infinity()) const override;
  // Accepts assists, position, rotation, scale and length; the paint stays.
  ObjectDrawablePtr copyWith(const ObjectChanges& changes) const override;
};

}  // namespace drawing
