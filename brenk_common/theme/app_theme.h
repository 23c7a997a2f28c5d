#pragma once

#include <optional>

#include "brenk_common/theme/theme_data.h"

namespace brenk {

// Builds the program's themes.
class AppTheme {
 public:
  // The seed when no accent colour is given.
  static constexpr quint32 kDefaultSeed = 0xFF39BF97;

  // A complete theme from the accent colour (none: the default seed), brightness, style and
  // font-size factor. Stateless: every call builds every part anew.
  static ThemeData build(const std::optional<QColor>& accentColor, Brightness brightness, AppStyle style,
                         double fontSizeFactor = 1.0);

  // The monospace style of timers and figures (not scaled by the font-size factor).
  static TextStyle monoStyle();

 private:
  static ColorScheme buildColorScheme(Brightness brightness, const std::optional<QColor>& accentColor);
  static TextTheme buildTextTheme(const QColor& color);
};

}  // namespace brenk
