#pragma once

namespace brenk {

// Corner radii of a box, one per corner.
struct BorderRadius {
  double topLeft = 0;
  double topRight = 0;
  double bottomRight = 0;
  double bottomLeft = 0;

  static constexpr BorderRadius circular(double r) { return {r, r, r, r}; }
  // Whether all four corners share one radius (a plain corner form).
  bool isUniform() const { return topLeft == topRight && topLeft == bottomRight && topLeft == bottomLeft; }
  friend bool operator==(const BorderRadius&, const BorderRadius&) = default;
  static BorderRadius lerp(const BorderRadius& a, const BorderRadius& b, double t);
};

// Corner-radius tokens, the same on all four corners.
namespace AppShape {
inline constexpr double xs = 4;
inline constexpr double sm = 8;
inline constexpr double md = 12;
inline constexpr double lg = 16;
inline constexpr double xl = 24;
inline constexpr double pill = 999;

const BorderRadius& xsBorder();
const BorderRadius& smBorder();
const BorderRadius& mdBorder();
const BorderRadius& lgBorder();
const BorderRadius& xlBorder();
const BorderRadius& pillBorder();
}  // namespace AppShape

}  // namespace brenk
