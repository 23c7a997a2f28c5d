/*
 * Draws free-hand and eraser strokes through one shared routine. Subclasses supply a paint holding
 * just a colour or a blend mode; the base class then sets the stroke style, round ends and width
 * on it before drawing. An empty path draws nothing.
 */
#include "drawing_engine/controllers/drawables/path/path_drawable.h"

#include <QPainterPath>

namespace drawing {

PathDrawable::PathDrawable(std::vector<QPointF> path, double strokeWidth)
    : path_(std::move(path)), strokeWidth_(strokeWidth) {}

void PathDrawable::draw(QPainter& canvas, const QSizeF&) const {
  if (path_.empty()) return;
  Paint paint = strokePaint();
  // These settings come after strokePaint, so they override whatever a subclass chose for them.
  paint.style = PaintingStyle::stroke;
  paint.strokeCap = Qt::RoundCap;
  paint.strokeJoin = Qt::RoundJoin;
  paint.strokeWidth = strokeWidth_;
  canvas.save();
  paint.applyTo(canvas);
  if (path_.size() == 1) {
    // A line to the same point shows as a round dot of the stroke width.
    canvas.drawPoint(path_.front());
  } else {
    QPainterPath p(path_.front());
    p.lineTo(path_.front());
    for (size_t i = 1; i < path_.size(); ++i) p.lineTo(path_[i]);
    canvas.drawPath(p);
  }
  canvas.restore();
}

FreeStyleDrawable::FreeStyleDrawable(std::vector<QPointF> path, double strokeWidth, QColor color)
    : PathDrawable(std::move(path), strokeWidth), color_(color) {}

std::shared_ptr<const FreeStyleDrawable> FreeStyleDrawable::copyWith(std::vector<QPointF> path) const {
  return std::make_shared<FreeStyleDrawable>(std::move(path), strokeWidth(), color_);
}

Paint FreeStyleDrawable::strokePaint() const {
  Paint p;
  p.color = color_;
  return p;
}

Paint EraseDrawable::strokePaint() const {
  Paint p;
  // Clear mode makes the covered pixels transparent whatever the paint's colour, so none is set.
  p.blendMode = QPainter::CompositionMode_Clear;
  return p;
}

}  // namespace drawing
