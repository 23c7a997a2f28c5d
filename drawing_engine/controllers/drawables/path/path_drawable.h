#pragma once

#include <QColor>
#include <QPointF>
#include <vector>

#include "drawing_engine/controllers/drawables/drawable.h"
#include "drawing_engine/controllers/drawables/paint.h"

namespace drawing {

// A stroke through an ordered list of at least one point, with round cap and join.
class PathDrawable : public Drawable {
 public:
  PathDrawable(std::vector<QPointF> path, double strokeWidth);
  const std::vector<QPointF>& path() const { return path_; }
  double strokeWidth() const { return strokeWidth_; }
  void draw(QPainter& canvas, const QSizeF& size) const override;

 protected:
  // The paint of the stroke, made afresh at each draw.
  virtual Paint strokePaint() const = 0;

 private:
  std::vector<QPointF> path_;
  double strokeWidth_;
};

// A free-hand stroke in one colour.
class FreeStyleDrawable : public PathDrawable {
 public:
  FreeStyleDrawable(std::vector<QPointF> path, double strokeWidth, QColor color);
  QColor color() const { return color_; }
  // The same colour and width along `path`.
  std::shared_ptr<const FreeStyleDrawable> copyWith(std::vector<QPointF> path) const;

 protected:
  Paint strokePaint() const override;

 private:
  QColor color_;
};

// An eraser stroke: it clears what lies under it inside the painter's layer.
class EraseDrawable : public PathDrawable {
 public:
  using PathDrawable::PathDrawable;

 protected:
  Paint strokePaint() const override;
};

}  // namespace drawing
