#pragma once

#include <QColor>
#include <QtGlobal>

namespace brenk::theme {

// The colour with its opacity replaced by `alpha` (0..1), not multiplied.
QColor withAlpha(const QColor& color, double alpha);

// 32-bit ARGB integer form used in stored JSON, and back.
quint32 toArgb(const QColor& color);
QColor fromArgb(quint32 argb);

// Standard HSL model: lightness changed by `delta` (clamped to 0..1), hue, saturation and
// opacity kept.
QColor lightenHsl(const QColor& color, double delta);
// Lightness multiplied by `factor` (clamped to 0..1), hue, saturation and opacity kept.
QColor scaleHslLightness(const QColor& color, double factor);
double hslLightness(const QColor& color);

// Linear blend of every channel (opacity included); t = 0 gives a, 1 gives b.
QColor lerpColor(const QColor& a, const QColor& b, double t);
// `top` drawn over the opaque `bottom`, giving an opaque colour.
QColor blendOver(const QColor& top, const QColor& bottom);

// Relative luminance of an sRGB colour (0 black .. 1 white) and the contrast ratio of two
// colours (1 .. 21).
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);
// The colour of text drawn on `fill`: white or near-black (0x121212), whichever contrasts more.
QColor readableTextOn(const QColor& fill);

}  // namespace brenk::theme
