#pragma once

#include <QColor>

#include "brenk_common/theme/app_style.h"

namespace brenk {

// The colour roles of a theme, generated from one seed colour.
struct ColorScheme {
  Brightness brightness = Brightness::light;
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, onSurfaceVariant;
  QColor surfaceDim, surfaceBright;
  QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest;
  QColor outline, outlineVariant, shadow, scrim, surfaceTint;
  QColor inverseSurface, onInverseSurface, inversePrimary;

  // A tonal scheme from the seed: tones are CIE L* values of palettes sharing the seed's hue
  // (primary, secondary, neutral) or a shifted hue (tertiary); standard contrast.
  static ColorScheme fromSeed(const QColor& seed, Brightness brightness);
  static ColorScheme lerp(const ColorScheme& a, const ColorScheme& b, double t);

  friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// One colour of a tonal palette: the given hue (degrees) and chroma in CIE LCh(ab) at L* = tone,
// with chroma reduced until the colour fits in sRGB.
QColor tonalColor(double hue, double chroma, double tone);

}  // namespace brenk
