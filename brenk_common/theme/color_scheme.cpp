/*
 * Generates a full set of colour roles from one seed by working in CIE LCh, where lightness can be
 * set without changing hue. fromSeed measures the seed's hue and chroma, derives six palettes from
 * them, and picks a tone per role for light or dark. Each tone passes through tonalColor, which
 * converts back to sRGB and lowers the chroma when the colour does not fit. lerp blends two
 * finished schemes role by role and does not go through LCh.
 */
#include "brenk_common/theme/color_scheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brenk_common/theme/color_utils.h"

namespace brenk {

namespace {

// The D65 reference white, matching the sRGB matrices below; with another white, greys would pick
// up chroma.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;
constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }
// The linear branch avoids the cube root's steep slope near zero; at t = kEpsilon both branches
// give 6/29, so the curve has no jump.
double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }
double labFInv(double f) {
  const double f3 = f * f * f;
  return f3 > kEpsilon ? f3 : (116.0 * f - 16.0) / kKappa;
}

struct Lch {
  double l, c, h;
};

Lch toLch(const QColor& color) {
  const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  const double fx = labF(x / kXn), fy = labF(y / kYn), fz = labF(z / kZn);
  const double L = 116.0 * fy - 16.0, A = 500.0 * (fx - fy), B = 200.0 * (fy - fz);
  double h = std::atan2(B, A) * 180.0 / std::numbers::pi;
  // atan2 gives -180 to 180 degrees; -90 becomes 270.
  if (h < 0) h += 360.0;
  return {L, std::hypot(A, B), h};
}

// sRGB channels of an L*, a*, b* colour; false when outside the gamut.
bool labToRgb(double L, double A, double B, double rgb[3]) {
  const double fy = (L + 16.0) / 116.0, fx = fy + A / 500.0, fz = fy - B / 200.0;
  // kKappa * kEpsilon is 8, so the test can be made on L directly: above 8 the cube applies, below
  // it the straight line.
  const double x = labFInv(fx) * kXn, y = (L > kKappa * kEpsilon ? fy * fy * fy : L / kKappa) * kYn,
               z = labFInv(fz) * kZn;
  const double lin[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                         -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                         0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    // The small tolerance keeps rounding in the matrices from rejecting colours on the gamut's
    // edge, such as white. The channels are clamped and written even when the result is false.
    if (lin[i] < -1e-4 || lin[i] > 1.0001) inside = false;
    rgb[i] = fromLinear(std::clamp(lin[i], 0.0, 1.0));
  }
  return inside;
}

struct Palette {
  double hue;
  double chroma;
  QColor tone(double t) const { return tonalColor(hue, chroma, t); }
};

}  // namespace

QColor tonalColor(double hue, double chroma, double tone) {
  const double hr = hue * std::numbers::pi / 180.0;
  double rgb[3];
  double lo = 0, hi = chroma;
  // If the full chroma does not fit, bisection looks for the largest one that does: `lo` fits and
  // `hi` does not. After 24 halvings a starting range of 80 is narrower than 0.00001.
  if (!labToRgb(tone, chroma * std::cos(hr), chroma * std::sin(hr), rgb)) {
    for (int i = 0; i < 24; ++i) {
      const double mid = (lo + hi) / 2.0;
      if (labToRgb(tone, mid * std::cos(hr), mid * std::sin(hr), rgb)) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    // The last trial may have been a rejected one, so the channels are computed again from `lo`.
    labToRgb(tone, lo * std::cos(hr), lo * std::sin(hr), rgb);
  }
  QColor out;
  out.setRgbF(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]));
  // Rebuilt from 8-bit channels, which drops QColor's finer precision, so the result equals the
  // same colour read from stored ARGB.
  return QColor(out.red(), out.green(), out.blue());
}

ColorScheme ColorScheme::fromSeed(const QColor& seed, Brightness brightness) {
  const Lch lch = toLch(seed);
  // A dull seed is raised to chroma 42 so that primary stays colourful; a stronger seed keeps its
  // own.
  const Palette p{lch.h, std::max(lch.c, 42.0)};
  const Palette s{lch.h, 16.0};
  // The hue wraps round the circle: 320 + 60 gives 20.
  const Palette t{std::fmod(lch.h + 60.0, 360.0), 24.0};
  const Palette n{lch.h, 4.0};
  const Palette nv{lch.h, 8.0};
  // Fixed hue and chroma, so errors look the same whatever the seed.
  const Palette e{34.0, 80.0};

  ColorScheme c;
  c.brightness = brightness;
  const bool light = brightness == Brightness::light;
  auto pick = [light](const Palette& pal, double lightTone, double darkTone) {
    return pal.tone(light ? lightTone : darkTone);
  };
  // A role and its "on" partner lie far apart in L*, here 40 against 100 in light and 80 against
  // 20 in dark, which keeps text legible for any hue.
  c.primary = pick(p, 40, 80);
  c.onPrimary = pick(p, 100, 20);
  c.primaryContainer = pick(p, 90, 30);
  c.onPrimaryContainer = pick(p, 10, 90);
  c.secondary = pick(s, 40, 80);
  c.onSecondary = pick(s, 100, 20);
  c.secondaryContainer = pick(s, 90, 30);
  c.onSecondaryContainer = pick(s, 10, 90);
  c.tertiary = pick(t, 40, 80);
  c.onTertiary = pick(t, 100, 20);
  c.tertiaryContainer = pick(t, 90, 30);
  c.onTertiaryContainer = pick(t, 10, 90);
  c.error = pick(e, 40, 80);
  c.onError = pick(e, 100, 20);
  c.errorContainer = pick(e, 90, 30);
  c.onErrorContainer = pick(e, 10, 90);
  c.surface = pick(n, 98, 6);
  c.onSurface = pick(n, 10, 90);
  c.onSurfaceVariant = pick(nv, 30, 80);
  c.surfaceDim = pick(n, 87, 6);
  c.surfaceBright = pick(n, 98, 24);
  c.surfaceContainerLowest = pick(n, 100, 4);
  c.surfaceContainerLow = pick(n, 96, 10);
  c.surfaceContainer = pick(n, 94, 12);
  c.surfaceContainerHigh = pick(n, 92, 17);
  c.surfaceContainerHighest = pick(n, 90, 22);
  c.outline = pick(nv, 50, 60);
  c.outlineVariant = pick(nv, 80, 30);
  c.shadow = QColor(0, 0, 0);
  c.scrim = QColor(0, 0, 0);
  // Copied, so primary must be set first.
  c.surfaceTint = c.primary;
  c.inverseSurface = pick(n, 20, 90);
  c.onInverseSurface = pick(n, 95, 20);
  c.inversePrimary = pick(p, 80, 40);
  return c;
}

ColorScheme ColorScheme::lerp(const ColorScheme& a, const ColorScheme& b, double t) {
  using theme::lerpColor;
  // Brightness cannot be blended, so it switches at t = 0.5, where `b` already wins. A colour role
  // left out of the list below would jump at that point too.
  ColorScheme c = t < 0.5 ? a : b;
#define KESTROVA_MIX(field) c.field = lerpColor(a.field, b.field, t)
  KESTROVA_MIX(primary); KESTROVA_MIX(onPrimary); KESTROVA_MIX(primaryContainer); KESTROVA_MIX(onPrimaryContainer);
  KESTROVA_MIX(secondary); KESTROVA_MIX(onSecondary); KESTROVA_MIX(secondaryContainer);
  KESTROVA_MIX(onSecondaryContainer); KESTROVA_MIX(tertiary); KESTROVA_MIX(onTertiary);
  KESTROVA_MIX(tertiaryContainer); KESTROVA_MIX(onTertiaryContainer); KESTROVA_MIX(error); KESTROVA_MIX(onError);
  KESTROVA_MIX(errorContainer); KESTROVA_MIX(onErrorContainer); KESTROVA_MIX(surface); KESTROVA_MIX(onSurface);
  KESTROVA_MIX(onSurfaceVariant); KESTROVA_MIX(surfaceDim); KESTROVA_MIX(surfaceBright);
  KESTROVA_MIX(surfaceContainerLowest); KESTROVA_MIX(surfaceContainerLow); KESTROVA_MIX(surfaceContainer);
  KESTROVA_MIX(surfaceContainerHigh); KESTROVA_MIX(surfaceContainerHighest); KESTROVA_MIX(outline);
  KESTROVA_MIX(outlineVariant); KESTROVA_MIX(shadow); KESTROVA_MIX(scrim); KESTROVA_MIX(surfaceTint);
  KESTROVA_MIX(inverseSurface); KESTROVA_MIX(onInverseSurface); KESTROVA_MIX(inversePrimary);
#undef KESTROVA_MIX
  return c;
}

}  // namespace brenk
