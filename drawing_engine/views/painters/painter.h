#pragma once

#include "drawing_engine/controllers/drawables/background/background_drawable.h"
#include "drawing_engine/controllers/drawables/drawable.h"

namespace drawing {

// Turns a canvas's background and drawables into pixels. The drawables are painted into a layer
// of their own (a transparent image), so an eraser stroke clears only what earlier drawables
// painted; the background and whatever lies under the canvas stay visible.
class Painter {
 public:
  Painter(BackgroundDrawablePtr background, DrawableList drawables)
      : background_(std::move(background)), drawables_(std::move(drawables)) {}

  const BackgroundDrawablePtr& background() const { return background_; }
  const DrawableList& drawables() const { return drawables_; }

  // Paints on `canvas` over `size`, honouring the canvas's current transformation.
  void paint(QPainter& canvas, const QSizeF& size) const;
  // Whether this painter paints differently from `previous` (none: always).
  bool shouldRepaint(const Painter* previous) const;

 private:
  BackgroundDrawablePtr background_;
  DrawableList drawables_;
};

}  // namespace drawing
