#pragma once

#include "drawing_engine/controllers/drawables/drawable.h"

namespace drawing {

// Drawables drawn together in order, each by its own rules.
class GroupedDrawable : public Drawable {
 public:
  explicit GroupedDrawable(DrawableList drawables) : drawables_(std::move(drawables)) {}
  const DrawableList& drawables() const { return drawables_; }
  void draw(QPainter& canvas, const QSizeF& size) const override {
    for (const auto& d : drawables_) d->draw(canvas, size);
  }

 private:
  const DrawableList drawables_;
};

}  // namespace drawing
