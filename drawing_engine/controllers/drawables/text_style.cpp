/*
 * Turns a style into a QFont, rounding the scaled size to whole pixels and keeping it at least 1.
 */
#include "drawing_engine/controllers/drawables/text_style.h"

namespace drawing {

QFont TextStyle::font(double scale) const {
  QFont f;
  if (!fontFamily.isEmpty()) f.setFamily(fontFamily);
  f.setPixelSize(qMax(1, qRound(fontSize * scale)));
  f.setWeight(static_cast<QFont::Weight>(fontWeight));
  f.setItalic(italic);
  return f;
}

}  // namespace drawing
