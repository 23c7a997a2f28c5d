#pragma once

#include <QColor>

#include "brenk_common/theme/gradient_config.h"

namespace brenk::theme {

// The contrast body text needs against what it is drawn on.
inline constexpr double kMinimumTextContrast = 4.5;

// The lowest contrast of `ink` (blended by its opacity over the gradient) against the gradient
// anywhere along it. The gradient's colours count as opaque.
double lowestContrastOn(const QColor& ink, const LinearGradient& gradient);

// The text colour for a gradient in either brightness: white or near-black, whichever keeps the
// higher contrast along the whole gradient (a gradient's colours do not change with the mode).
QColor readableTextOn(const LinearGradient& gradient);

// That colour at `alpha` opacity for secondary text, made only as transparent as still keeps
// kMinimumTextContrast along the gradient (opaque when even that cannot).
QColor secondaryTextOn(const LinearGradient& gradient, double alpha);

}  // namespace brenk::theme
