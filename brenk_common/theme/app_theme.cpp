/*
 * Assembles a complete theme from an accent colour, brightness, style and font factor. The colour
 * scheme comes first, since the text themes, the individual colours, the component themes and the
 * decorations all draw on it. Text themes are then built in a base form and finished for the
 * chosen style before the component themes receive them.
 */
#include "brenk_common/theme/app_theme.h"

#include "brenk_common/theme/color_utils.h"

namespace brenk {

using theme::withAlpha;

ColorScheme AppTheme::buildColorScheme(Brightness brightness, const std::optional<QColor>& accentColor) {
  // The seed fills the whole scheme first; the two surface roles below then overwrite its result,
  // so they stay neutral whatever the accent.
  ColorScheme scheme = ColorScheme::fromSeed(accentColor.value_or(theme::fromArgb(kDefaultSeed)), brightness);
  const bool light = brightness == Brightness::light;
  scheme.surface = theme::fromArgb(light ? 0xFFFFFFFF : 0xFF0A0A0A);
  scheme.surfaceContainerHighest = theme::fromArgb(light ? 0xFFF3F4F6 : 0xFF262626);
  return scheme;
}

TextTheme AppTheme::buildTextTheme(const QColor& color) {
  // Styles without a spacing argument leave letterSpacing unset rather than zero.
  auto style = [&color](double size, int weight, std::optional<double> spacing = std::nullopt) {
    TextStyle s;
    s.fontSize = size;
    s.fontWeight = weight;
    s.letterSpacing = spacing;
    s.color = color;
    return s;
  };
  TextTheme t;
  // The display styles keep the toolkit's sizes.
  t.displayLarge = style(57, 400);
  t.displayMedium = style(45, 400);
  t.displaySmall = style(36, 400);
  t.headlineLarge = style(32, 700, -0.5);
  t.headlineMedium = style(28, 600, -0.3);
  t.headlineSmall = style(24, 600);
  t.titleLarge = style(20, 500);
  t.titleMedium = style(16, 500);
  t.titleSmall = style(14, 500);
  t.bodyLarge = style(16, 400);
  t.bodyMedium = style(14, 400);
  t.bodySmall = style(12, 400);
  t.labelLarge = style(14, 500);
  t.labelMedium = style(12, 500);
  t.labelSmall = style(11, 500);
  return t;
}

TextStyle AppTheme::monoStyle() {
  TextStyle s;
  s.family = QStringLiteral("Cascadia Code");
  s.fallbackFamilies = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")};
  s.fontSize = 13;
  // The "tnum" feature asks for digits of equal width, so columns of numbers line up where the
  // font supports it.
  s.fontFeatures = {{QStringLiteral("tnum"), 1}};
  return s;
}

ThemeData AppTheme::build(const std::optional<QColor>& accentColor, Brightness brightness, AppStyle style,
                          double fontSizeFactor) {
  ThemeData theme;
  const ColorScheme cs = buildColorScheme(brightness, accentColor);
  const bool light = brightness == Brightness::light;
  const bool cupertino = style == AppStyle::cupertino;
  const bool neumorphic = style == AppStyle::neumorphic;

  // Scaling comes before the cupertino spacings, which are therefore the same at every font
  // factor. They replace the base values: headlineLarge goes from -0.5 to -0.6, and titleLarge,
  // which had none, gets -0.3.
  auto finishText = [&](TextTheme t) {
    t = t.scaled(fontSizeFactor);
    if (cupertino) {
      t = t.withFallbackFamilies({QStringLiteral("SF Pro Text"), QStringLiteral("-apple-system"),
                                  QStringLiteral("BlinkMacSystemFont"), QStringLiteral("Helvetica Neue")});
      t.headlineLarge.letterSpacing = -0.6;
      t.headlineMedium.letterSpacing = -0.6;
      t.headlineSmall.letterSpacing = -0.6;
      t.titleLarge.letterSpacing = -0.3;
    }
    return t;
  };

  theme.colorScheme = cs;
  theme.brightness = brightness;
  theme.style = style;
  theme.fontScale = fontSizeFactor;
  theme.textTheme = finishText(buildTextTheme(cs.onSurface));
  theme.primaryTextTheme = finishText(buildTextTheme(cs.onPrimary));

  theme.compactDensity = true;
  // Only light cupertino takes the lowest container colour, which buildColorScheme leaves as the
  // seed produced it; the other combinations use the fixed surface.
  theme.scaffoldBackground = cupertino && light ? cs.surfaceContainerLowest : cs.surface;
  theme.canvasColor = theme.scaffoldBackground;
  theme.shadowColor = cs.shadow;
  // Neumorphic is tested first and hides dividers through full transparency; cupertino thins the
  // outline to 18 % opacity.
  theme.dividerColor = neumorphic ? QColor(Qt::transparent) : cupertino ? withAlpha(cs.outline, 0.18) : cs.outlineVariant;
  theme.hintColor = cs.onSurfaceVariant;
  theme.focusColor = withAlpha(cs.primary, 0.12);
  theme.hoverColor = withAlpha(cs.primary, 0.08);
  theme.splashColor = withAlpha(cs.primary, 0.12);
  theme.highlightColor = withAlpha(cs.primary, 0.08);
  theme.iconSize = 24;
  theme.iconColor = cs.onSurface;
  theme.primaryIconColor = cs.onPrimary;

  // Needs theme.textTheme already finished, so it must stay below that assignment or the
  // components would get unscaled, default text.
  theme.components = buildComponentThemes(cs, light, cupertino, neumorphic, theme.textTheme);

  theme.shapes = AppShapes::defaults();
  theme.elevations = AppElevations::defaults();
  theme.semanticColorsExtension = AppSemanticColorsExtension::forBrightness(brightness);
  theme.decorations = AppDecorations(cs, style, brightness);
  return theme;
}

}  // namespace brenk
