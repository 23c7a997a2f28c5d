#pragma once

#include <QPainter>
#include <QSizeF>
#include <memory>
#include <vector>

namespace drawing {

// Something the canvas shows. Drawables never change after construction and compare by
// identity: two pointers to one object are the same drawable, equal contents are not.
class Drawable {
 public:
  virtual ~Drawable() = default;
  // Draws on `canvas`, whose drawing area is `size` (top left at the origin).
  virtual void draw(QPainter& canvas, const QSizeF& size) const = 0;
};

using DrawablePtr = std::shared_ptr<const Drawable>;
using DrawableList = std::vector<DrawablePtr>;

// Whether `list` holds `drawable` (by identity).
inline bool containsDrawable(const DrawableList& list, const Drawable* drawable) {
  for (const auto& d : list)
    if (d.get() == drawable) return true;
  return false;
}

// Position of the first occurrence of `drawable` in `list`, or -1.
inline int indexOfDrawable(const DrawableList& list, const Drawable* drawable) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == drawable) return static_cast<int>(i);
  return -1;
}

}  // namespace drawing
