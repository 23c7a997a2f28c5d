#pragma once

#include <QColor>
#include <QList>
#include <optional>

#include "brenk_common/theme/app_theme.h"

namespace kestrova {

// The program's entry points over the common theme builder.
class AppTheme {
 public:
  // The light (dark off) or dark theme; a style of none builds cupertino.
  static brenk::ThemeData getTheme(const std::optional<QColor>& accentColor, std::optional<brenk::AppStyle> style,
                                   bool dark, double fontSizeFactor = 1.0);
  // The header gradient of a colour: HSL lightness times 0.6 (top) and 0.8 (bottom), hue,
  // saturation and opacity kept.
  static QList<QColor> getHeaderGradientFromColor(const QColor& color);
};

}  // namespace kestrova
