#pragma once

#include <QColor>
#include <QWidget>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"

namespace vorta {

// The colour with its alpha channel replaced by `alpha` (0 to 255).
inline QColor withAlpha255(const QColor& color, int alpha) { return brenk::theme::withAlpha(color, alpha / 255.0); }

// Text in `color` where it reads on the opaque `fill` (a contrast of at least 4.5 to 1); otherwise
// `color` moved toward `ink`, the theme's text colour on that surface, in tenths until it reads.
inline QColor readableTint(const QColor& color, const QColor& fill, const QColor& ink) {
  for (int step = 0; step < 10; ++step) {
    const QColor tint = brenk::theme::lerpColor(color, ink, step / 10.0);
    if (brenk::theme::contrastRatio(brenk::theme::blendOver(tint, fill), fill) >= 4.5) return tint;
  }
  return ink;
}

// Entry n (1 to 18) of the semantic colours of the widget's theme.
inline QColor semanticEntry(const QWidget* context, int n) {
  return brenk::semanticColors(brenk::themeFor(context)).all().at(n - 1);
}

}  // namespace vorta
