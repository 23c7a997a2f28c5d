/*
 * Blends two themes into one and supplies decorations and semantic colours for themes that carry
 * no such extension.
 */
#include "brenk_common/theme/theme_data.h"

#include "brenk_common/theme/color_utils.h"

namespace brenk {

ThemeData ThemeData::lerp(const ThemeData& a, const ThemeData& b, double t) {
  using theme::lerpColor;
  // Fields not assigned below, such as textTheme, fontScale, hintColor and hoverColor, keep this
  // copy's value and so jump to `b` at exactly t = 0.5.
  ThemeData out = t < 0.5 ? a : b;
  out.colorScheme = ColorScheme::lerp(a.colorScheme, b.colorScheme, t);
  out.scaffoldBackground = lerpColor(a.scaffoldBackground, b.scaffoldBackground, t);
  out.canvasColor = lerpColor(a.canvasColor, b.canvasColor, t);
  out.dividerColor = lerpColor(a.dividerColor, b.dividerColor, t);
  out.iconColor = lerpColor(a.iconColor, b.iconColor, t);
  // If `a` has no extension, the copy above stands: none before 0.5, that of `b` from then on. If
  // only `b` lacks it, the extension's own lerp receives null.
  if (a.shapes) out.shapes = a.shapes->lerp(b.shapes ? &*b.shapes : nullptr, t);
  if (a.elevations) out.elevations = a.elevations->lerp(b.elevations ? &*b.elevations : nullptr, t);
  if (a.semanticColorsExtension) {
    out.semanticColorsExtension =
        a.semanticColorsExtension->lerp(b.semanticColorsExtension ? &*b.semanticColorsExtension : nullptr, t);
  }
  if (a.decorations) out.decorations = a.decorations->lerp(b.decorations ? &*b.decorations : nullptr, t);
  return out;
}

AppDecorations dec(const ThemeData& theme) {
  if (theme.decorations) return *theme.decorations;
  return AppDecorations(theme.colorScheme, AppStyle::cupertino, theme.colorScheme.brightness);
}

AppSemanticColors semanticColors(const ThemeData& theme) {
  if (theme.semanticColorsExtension) return theme.semanticColorsExtension->colors;
  return AppSemanticColors::light();
}

}  // namespace brenk
