#include "brenk_common/theme/gradient_text_colors.h"

#include <algorithm>
#include <limits>

#include "brenk_common/theme/color_utils.h"

namespace brenk::theme {

namespace {

constexpr int kGradientTextSamplesPerBand = 16;

QColor opaque(QColor color) {
  color.setAlpha(255);
  return color;
}

}  // namespace

double lowestContrastOn(const QColor& ink, const LinearGradient& gradient) {
  if (gradient.colors.isEmpty()) return 1.0;
  double lowest = std::numeric_limits<double>::max();
  auto check = [&](const QColor& fill) { lowest = std::min(lowest, contrastRatio(blendOver(ink, fill), fill)); };
  // Drawn between neighbouring colours as straight blends: samples along each band find its
  // least readable point.
  check(opaque(gradient.colors.front()));
  for (qsizetype i = 1; i < gradient.colors.size(); ++i) {
    const QColor from = opaque(gradient.colors[i - 1]);
    const QColor to = opaque(gradient.colors[i]);
    for (int step = 1; step <= kGradientTextSamplesPerBand; ++step) {
      check(lerpColor(from, to, double(step) / kGradientTextSamplesPerBand));
    }
  }
  return lowest;
}

QColor readableTextOn(const LinearGradient& gradient) {
  const QColor light(Qt::white);
  const QColor dark(0x12, 0x12, 0x12);
  return lowestContrastOn(light, gradient) >= lowestContrastOn(dark, gradient) ? light : dark;
}

QColor secondaryTextOn(const LinearGradient& gradient, double alpha) {
  const QColor ink = readableTextOn(gradient);
  // Raised in small steps from the wanted opacity to the first that reads.
  for (double a = std::clamp(alpha, 0.0, 1.0); a < 1.0; a += 0.05) {
    const QColor dimmed = withAlpha(ink, a);
    if (lowestContrastOn(dimmed, gradient) >= kMinimumTextContrast) return dimmed;
  }
  return ink;
}

}  // namespace brenk::theme
