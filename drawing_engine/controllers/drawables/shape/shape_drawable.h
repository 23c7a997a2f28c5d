#pragma once

#include <optional>

#include "drawing_engine/controllers/drawables/object_drawable.h"

namespace drawing {

// An object drawable that a shape factory can make; it strokes itself with a paint.
class ShapeDrawable {
 public:
  virtual ~ShapeDrawable() = default;
  virtual const Paint& paint() const = 0;
  // Opaque black, width 2, stroke style, round cap.
  static const Paint& defaultPaint();
};

// A shape measured along one axis: a line or an arrow.
class Sized1DDrawable : public ObjectDrawable, public ShapeDrawable {
 public:
  Sized1DDrawable(std::optional<Paint> paint, QPointF position, double length, double rotationAngle = 0,
                  double scale = 1, AssistSet assists = {});
  double length() const { return length_; }
  const Paint& paint() const override { return paint_; }

 private:
  double length_;
  Paint paint_;
};

// A shape with a width and a height: a rectangle or an oval.
class Sized2DDrawable : public ObjectDrawable, public ShapeDrawable {
 public:
  Sized2DDrawable(std::optional<Paint> paint, QPointF position, QSizeF size, double rotationAngle = 0,
                  double scale = 1, AssistSet assists = {});
  QSizeF size() const { return size_; }
  const Paint& paint() const override { return paint_; }
  // Width and height scaled, plus the stroke width, each at least 0.
  QSizeF getSize(double maxWidth = std::numeric_limits<double>::infinity()) const override;

 protected:
  // The box centred at the position with the scaled size.
  QRectF scaledRect() const;

 private:
  QSizeF size_;
  Paint paint_;
};

}  // namespace drawing
