/*
 * Copies a Paint by value and overwrites the stroke width and style where a value is given.
 */
#include "drawing_engine/extensions/paint_copy.h"

namespace drawing {

Paint paintCopy(const Paint& paint, std::optional<double> strokeWidth, std::optional<PaintingStyle> style) {
  Paint copy = paint;
  if (strokeWidth) copy.strokeWidth = *strokeWidth;
  if (style) copy.style = *style;
  return copy;
}

}  // namespace drawing
