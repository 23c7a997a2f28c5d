/*
 * Translates a paint into QPainter state, overwriting what was set before, so callers save and
 * restore the painter around it.
 */
#include "drawing_engine/controllers/drawables/paint.h"

#include <QPen>

namespace drawing {

void Paint::applyTo(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing, isAntiAlias);
  painter.setCompositionMode(blendMode);
  // Pen and brush exclude each other: a stroke leaves the inside empty, a fill has no outline.
  if (style == PaintingStyle::stroke) {
    QPen pen(color);
    pen.setWidthF(strokeWidth);
    pen.setCapStyle(strokeCap);
    pen.setJoinStyle(strokeJoin);
    pen.setMiterLimit(strokeMiterLimit);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
  }
}

}  // namespace drawing
