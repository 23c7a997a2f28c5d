/*
 * Blends corner radii and provides the shared uniform radii for the corner tokens.
 */
#include "brenk_common/theme/tokens/app_shape.h"

namespace brenk {

BorderRadius BorderRadius::lerp(const BorderRadius& a, const BorderRadius& b, double t) {
  // `t` is not clamped, so values outside 0 to 1 extrapolate. From 4 to 12 at t = 0.25 gives 6.
  auto mix = [t](double x, double y) { return x + (y - x) * t; };
  return {mix(a.topLeft, b.topLeft), mix(a.topRight, b.topRight), mix(a.bottomRight, b.bottomRight),
          mix(a.bottomLeft, b.bottomLeft)};
}

namespace AppShape {
// Each corner form is made once, on first use, and shared.
const BorderRadius& xsBorder() {
  // The returned reference stays valid until static objects are destroyed at exit, so callers may
  // keep it.
  static const BorderRadius v = BorderRadius::circular(xs);
  return v;
}
const BorderRadius& smBorder() {
  static const BorderRadius v = BorderRadius::circular(sm);
  return v;
}
const BorderRadius& mdBorder() {
  static const BorderRadius v = BorderRadius::circular(md);
  return v;
}
const BorderRadius& lgBorder() {
  static const BorderRadius v = BorderRadius::circular(lg);
  return v;
}
const BorderRadius& xlBorder() {
  static const BorderRadius v = BorderRadius::circular(xl);
  return v;
}
const BorderRadius& pillBorder() {
  static const BorderRadius v = BorderRadius::circular(pill);
  return v;
}
}  // namespace AppShape

}  // namespace brenk
