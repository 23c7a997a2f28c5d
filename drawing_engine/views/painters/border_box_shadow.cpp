/*
 * Builds a shadow's Paint from its colour, blur radius and paintBlurStyle; blurStyle, offset and
 * spreadRadius play no part.
 */
#include "drawing_engine/views/painters/border_box_shadow.h"

namespace drawing {

Paint BorderBoxShadow::toPaint() const {
  Paint paint;
  paint.color = color;
  paint.maskFilter = MaskFilter{paintBlurStyle, blurSigma(blurRadius)};
  return paint;
}

}  // namespace drawing
