#pragma once

#include <QColor>
#include <QWidget>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"

namespace vorta {

// The colour with its alpha channel replaced by `alpha` (0 to 255).
inline QColor withAlpha255(const QColor& color, int alpha) { return brenk::theme::withAlpha(color, alpha / 255.0); }

// Entry n (1 to 18) of the semantic colours of the widget's theme.
inline QColor semanticEntry(const QWidget* context, int n) {
  return brenk::semanticColors(brenk::themeFor(context)).all().at(n - 1);
}

}  // namespace vorta
