#pragma once

#include "drawing_engine/controllers/drawables/shape/shape_drawable.h"

namespace drawing {

// A line with a filled triangular head at its right end (before rotation). The head is three
// stroke widths long; a shaft is drawn only when the arrow is longer than its head.
class ArrowDrawable : public Sized1DDrawable {
 public:
  using Sized1DDrawable::Sized1DDrawable;
  void drawObject(QPainter& canvas, const QSizeF& size) const override;
  QSizeF getSize(double maxWidth = std::numeric_limits<double>::infinity()) const override;
  // Accepts assists, position, rotation, scale, length and paint.
  ObjectDrawablePtr copyWith(const ObjectChanges& changes) const override;
};

}  // namespace drawing
