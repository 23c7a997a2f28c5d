#pragma once

#include <optional>

#include "brenk_common/theme/color_scheme.h"
#include "brenk_common/theme/component_themes.h"
#include "brenk_common/theme/extensions/app_decorations.h"
#include "brenk_common/theme/extensions/app_extensions.h"
#include "brenk_common/theme/text_theme.h"

namespace brenk {

// One complete theme: a pure value (no widgets). The theme manager of brenk_common/widgets
// applies it to Qt Widgets; custom-painted widgets read it directly.
struct ThemeData {
  ColorScheme colorScheme;
  Brightness brightness = Brightness::light;
  AppStyle style = AppStyle::cupertino;
  double fontScale = 1.0;
  TextTheme textTheme;
  TextTheme primaryTextTheme;

  // Global values.
  bool compactDensity = true;
  QColor scaffoldBackground, canvasColor, shadowColor, dividerColor, hintColor;
  QColor focusColor, hoverColor, splashColor, highlightColor;
  double iconSize = 24;
  QColor iconColor, primaryIconColor;

  ComponentThemes components;

  // Extensions; a theme may carry none (the getters below then supply defaults).
  std::optional<AppShapes> shapes;
  std::optional<AppElevations> elevations;
  std::optional<AppSemanticColorsExtension> semanticColorsExtension;
  std::optional<AppDecorations> decorations;

  // The theme part way from `a` to `b`: colours and extensions blended, the rest switching at
  // t = 0.5.
  static ThemeData lerp(const ThemeData& a, const ThemeData& b, double t);
};

// The decorations of the theme; without the extension, decorations of the theme's scheme with
// the cupertino style and the scheme's brightness.
AppDecorations dec(const ThemeData& theme);
// The semantic colours of the theme; without the extension, the light set whatever the brightness.
AppSemanticColors semanticColors(const ThemeData& theme);

}  // namespace brenk
