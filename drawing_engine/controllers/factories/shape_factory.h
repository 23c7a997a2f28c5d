#pragma once

#include <memory>
#include <optional>

#include "drawing_engine/controllers/drawables/object_drawable.h"
#include "drawing_engine/controllers/drawables/paint.h"

namespace drawing {

// Makes the shape drawable that the shape layer starts at the pointer.
class ShapeFactory {
 public:
  virtual ~ShapeFactory() = default;
  // A new shape at `position` with `paint` (none: the shape default paint).
  virtual ObjectDrawablePtr create(QPointF position, std::optional<Paint> paint) const = 0;
};

using ShapeFactoryPtr = std::shared_ptr<const ShapeFactory>;

// A line of length 0, rotation 0, scale 1.
class LineFactory : public ShapeFactory {
 public:
  ObjectDrawablePtr create(QPointF position, std::optional<Paint> paint) const override;
};

// A rectangle of size zero, rotation 0, scale 1.
class RectangleFactory : public ShapeFactory {
 public:
  ObjectDrawablePtr create(QPointF position, std::optional<Paint> paint) const override;
};

}  // namespace drawing
