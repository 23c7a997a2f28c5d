/*
 * Provides the colour arithmetic the themes rest on: ARGB conversion, HSL lightness changes,
 * blending and contrast. The lightness functions convert to HSL, alter one component and convert
 * back, while blending works directly on 8-bit channels. readableTextOn builds on contrastRatio,
 * which in turn builds on relativeLuminance. Nothing here keeps state.
 */
#include "brenk_common/theme/color_utils.h"

#include <algorithm>
#include <cmath>

namespace brenk::theme {

namespace {

struct Hsl {
  double h = 0;  // degrees
  double s = 0;
  double l = 0;
  double a = 1;
};

Hsl toHsl(const QColor& c) {
  const double r = c.redF(), g = c.greenF(), b = c.blueF();
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl out;
  out.a = c.alphaF();
  out.l = (mx + mn) / 2.0;
  const double d = mx - mn;
  // Greys leave with hue and saturation 0; for black and white the division below would be by
  // zero.
  if (d <= 0) return out;
  out.s = d / (1.0 - std::abs(2.0 * out.l - 1.0));
  double h;
  if (mx == r) {
    // Negative when blue exceeds green: (1, 0, 0.5) gives -0.5, thus -30 degrees, moved to 330
    // below.
    h = std::fmod((g - b) / d, 6.0);
  } else if (mx == g) {
    h = (b - r) / d + 2.0;
  } else {
    h = (r - g) / d + 4.0;
  }
  h *= 60.0;
  if (h < 0) h += 360.0;
  out.h = h;
  return out;
}

QColor fromHsl(const Hsl& v) {
  // Reverses toHsl: hue 330 with s = 1 and l = 0.5 gives c = 1, hp = 5.5 and x = 0.5, and the last
  // branch restores (1, 0, 0.5).
  const double c = (1.0 - std::abs(2.0 * v.l - 1.0)) * v.s;
  const double hp = v.h / 60.0;
  const double x = c * (1.0 - std::abs(std::fmod(hp, 2.0) - 1.0));
  double r = 0, g = 0, b = 0;
  if (hp < 1) {
    r = c, g = x;
  } else if (hp < 2) {
    r = x, g = c;
  } else if (hp < 3) {
    g = c, b = x;
  } else if (hp < 4) {
    g = x, b = c;
  } else if (hp < 5) {
    r = x, b = c;
  } else {
    r = c, b = x;
  }
  // Shifts all channels equally, so that the largest and smallest average to the lightness.
  const double m = v.l - c / 2.0;
  QColor out;
  out.setRgbF(static_cast<float>(std::clamp(r + m, 0.0, 1.0)), static_cast<float>(std::clamp(g + m, 0.0, 1.0)),
              static_cast<float>(std::clamp(b + m, 0.0, 1.0)), static_cast<float>(v.a));
  return out.toRgb();
}

int channel(double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); }

}  // namespace

QColor withAlpha(const QColor& color, double alpha) {
  QColor out = color.toRgb();
  out.setAlpha(channel(alpha));
  return out;
}

quint32 toArgb(const QColor& color) { return static_cast<quint32>(color.rgba()); }

// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores.
QColor fromArgb(quint32 argb) { return QColor::fromRgba(static_cast<QRgb>(argb)); }

QColor lightenHsl(const QColor& color, double delta) {
  Hsl v = toHsl(color);
  v.l = std::clamp(v.l + delta, 0.0, 1.0);
  QColor out = fromHsl(v);
  // Takes the original 8-bit alpha instead of the one that went through floating point.
  out.setAlpha(color.alpha());
  return out;
}

QColor scaleHslLightness(const QColor& color, double factor) {
  Hsl v = toHsl(color);
  // Black has lightness 0 and so stays black for any factor, unlike with lightenHsl.
  v.l = std::clamp(v.l * factor, 0.0, 1.0);
  QColor out = fromHsl(v);
  out.setAlpha(color.alpha());
  return out;
}

double hslLightness(const QColor& color) { return toHsl(color).l; }

QColor lerpColor(const QColor& a, const QColor& b, double t) {
  // A `t` outside 0 to 1 extrapolates and is then clamped: from 200 to 250 at 1.5 gives 275,
  // stored as 255.
  auto mix = [t](int x, int y) { return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                mix(a.alpha(), b.alpha()));
}

QColor blendOver(const QColor& top, const QColor& bottom) {
  const double a = top.alphaF();
  auto mix = [a](int t, int b) { return std::clamp(static_cast<int>(std::lround(t * a + b * (1.0 - a))), 0, 255); };
  return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()), 255);
}

double relativeLuminance(const QColor& color) {
  auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  // The 0.05 terms avoid division by zero for black and set the upper limit: 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor& fill) {
  const QColor light(Qt::white);
  const QColor dark(0x12, 0x12, 0x12);
  // A tie goes to white. The fill's alpha plays no part.
  return contrastRatio(light, fill) >= contrastRatio(dark, fill) ? light : dark;
}

}  // namespace brenk::theme
