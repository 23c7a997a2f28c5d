/*
 * Builds themes from an accent, a brightness, a style and a font factor, then checks the values
 * that come out: text sizes, colour roles, component shapes and decorations. The later tests take
 * the semantic colours and decorations from a built theme, or construct them directly from a
 * seeded colour scheme. Most expectations compare a component with a role of its own scheme, while
 * fixed numbers mark values that must not move with the seed.
 */
#include <gtest/gtest.h>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/theme/color_utils.h"

using namespace brenk;
using theme::fromArgb;

TEST(AppThemeBuild, FontFactorScalesEveryStyleButNotTheMonospaceStyle) {
  const ThemeData t = AppTheme::build(std::nullopt, Brightness::light, AppStyle::material, 1.25);
  // At factor 1.25 a base of 14 gives 17.5, 32 gives 40, 11 gives 13.75 and 20 gives 25. The
  // monospace style is fetched without a theme and stays at 13.
  EXPECT_DOUBLE_EQ(t.textTheme.bodyMedium.fontSize, 17.5);
  EXPECT_DOUBLE_EQ(t.textTheme.headlineLarge.fontSize, 40.0);
  EXPECT_DOUBLE_EQ(t.textTheme.labelSmall.fontSize, 13.75);
  EXPECT_DOUBLE_EQ(t.primaryTextTheme.titleLarge.fontSize, 25.0);
  EXPECT_DOUBLE_EQ(AppTheme::monoStyle().fontSize, 13.0);
  // The two text themes differ in what they are drawn on: one takes the colour for text on
  // surfaces, the other the colour for text on primary.
  EXPECT_EQ(t.textTheme.bodyMedium.color, t.colorScheme.onSurface);
  EXPECT_EQ(t.primaryTextTheme.bodyMedium.color, t.colorScheme.onPrimary);
}

TEST(AppThemeBuild, SurfaceOverridesHoldWhateverTheAccent) {
  // No accent, a red and a blue: the seed may shift other roles, but these surfaces are fixed per
  // brightness.
  const std::optional<QColor> accents[] = {std::nullopt, QColor(0xE5, 0x39, 0x35), QColor(0x1E, 0x88, 0xE5)};
  for (const auto& accent : accents) {
    const ThemeData dark = AppTheme::build(accent, Brightness::dark, AppStyle::material);
    const ThemeData light = AppTheme::build(accent, Brightness::light, AppStyle::material);
    EXPECT_EQ(dark.colorScheme.surface.rgba(), 0xFF0A0A0Au);
    EXPECT_EQ(dark.colorScheme.surfaceContainerHighest.rgba(), 0xFF262626u);
    EXPECT_EQ(light.colorScheme.surface.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(light.colorScheme.surfaceContainerHighest.rgba(), 0xFFF3F4F6u);
  }
}

// Pages paint their background over the window without the window's own painted beneath it:
// the background must be opaque in every style, brightness and accent.
TEST(AppThemeBuild, ThePageBackgroundIsOpaqueInEveryTheme) {
  // The last accent has alpha 0x40, which must not carry over into the background.
  const std::optional<QColor> accents[] = {std::nullopt, QColor(0xE5, 0x39, 0x35), QColor(0x1E, 0x88, 0xE5, 0x40)};
  for (const AppStyle style : {AppStyle::material, AppStyle::cupertino, AppStyle::neumorphic}) {
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
      for (const auto& accent : accents) {
        const ThemeData t = AppTheme::build(accent, brightness, style);
        EXPECT_EQ(t.scaffoldBackground.alpha(), 255) << appStyleText(style).toStdString();
      }
    }
  }
}

TEST(AppThemeBuild, NoAccentSeedsWithTheDefaultColour) {
  const ThemeData none = AppTheme::build(std::nullopt, Brightness::light, AppStyle::material);
  // The fallback seed is 0xFF39BF97. Comparing whole schemes catches a difference in any role, and
  // the red theme shows that the accent is used at all.
  const ThemeData seeded = AppTheme::build(fromArgb(0xFF39BF97), Brightness::light, AppStyle::material);
  const ThemeData red = AppTheme::build(QColor(Qt::red), Brightness::light, AppStyle::material);
  EXPECT_EQ(none.colorScheme, seeded.colorScheme);
  EXPECT_NE(none.colorScheme.primary, red.colorScheme.primary);
  // The primary keeps the seed's hue family: green dominates for the default seed.
  EXPECT_GT(none.colorScheme.primary.green(), none.colorScheme.primary.red());
}

TEST(AppThemeBuild, StyleDecidesBackgroundTrackingAndDividers) {
  struct Case {
    AppStyle style;
    Brightness brightness;
    bool lowestBackground;
    std::optional<double> headlineSpacing;
    double dividerThickness;
  };
  // Cupertino takes the lowest surface container as its background in light mode only; in dark
  // mode it uses the plain surface like the other styles.
  const Case cases[] = {
      {AppStyle::cupertino, Brightness::light, true, -0.6, 0.5},
      {AppStyle::cupertino, Brightness::dark, false, -0.6, 0.5},
      {AppStyle::material, Brightness::light, false, -0.5, 1.0},
      {AppStyle::neumorphic, Brightness::dark, false, -0.5, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(appStyleText(c.style).toStdString());
    const ThemeData t = AppTheme::build(std::nullopt, c.brightness, c.style);
    EXPECT_EQ(t.scaffoldBackground,
              c.lowestBackground ? t.colorScheme.surfaceContainerLowest : t.colorScheme.surface);
    // Spacing is optional, so a missing value fails here instead of passing as zero. Large titles
    // carry one only under cupertino.
    EXPECT_EQ(t.textTheme.headlineLarge.letterSpacing, c.headlineSpacing);
    EXPECT_DOUBLE_EQ(t.components.divider.thickness, c.dividerThickness);
    EXPECT_EQ(t.textTheme.titleLarge.letterSpacing,
              c.style == AppStyle::cupertino ? std::optional<double>(-0.3) : std::nullopt);
  }
}

TEST(ComponentThemes, StylesShapeCardsButtonsAndFields) {
  const ThemeData neuDark = AppTheme::build(std::nullopt, Brightness::dark, AppStyle::neumorphic);
  // Neumorphic hides the divider and the card shadow through zero alpha, so the colours are still
  // set but paint nothing.
  EXPECT_EQ(neuDark.components.divider.color.alpha(), 0);
  EXPECT_EQ(neuDark.components.card.shadowColor.alpha(), 0);
  EXPECT_EQ(neuDark.components.card.color, neuDark.colorScheme.surfaceContainerHigh);
  // A text field has no border until it is focused, whereas the drop-down field keeps a thin
  // outline.
  EXPECT_FALSE(neuDark.components.input.enabledBorder.has_value());
  EXPECT_EQ(neuDark.components.input.focusedBorder, (BorderSide{neuDark.colorScheme.primary, 1.5}));
  EXPECT_EQ(neuDark.components.menu.dropDownFieldShape.side, (BorderSide{neuDark.colorScheme.outlineVariant, 1}));
  EXPECT_DOUBLE_EQ(neuDark.components.menu.dropDownFieldShape.radius.topLeft, 8);

  const ThemeData cup = AppTheme::build(std::nullopt, Brightness::light, AppStyle::cupertino);
  EXPECT_EQ(cup.components.appBar.background.alpha(), 0);
  EXPECT_DOUBLE_EQ(cup.components.appBar.scrolledUnderElevation, 0);
  EXPECT_DOUBLE_EQ(cup.components.buttons.filled.shape.radius.topLeft, AppShape::pill);
  EXPECT_DOUBLE_EQ(cup.components.card.elevation, 0);
  EXPECT_DOUBLE_EQ(cup.components.card.shape.radius.topLeft, 16);

  const ThemeData mat = AppTheme::build(std::nullopt, Brightness::dark, AppStyle::material);
  EXPECT_EQ(mat.components.card.color, mat.colorScheme.surfaceContainerLow);
  // Ties the two widths together: the scrollbar doubles under the pointer.
  EXPECT_DOUBLE_EQ(mat.components.indicators.scrollbarThickness * 2, mat.components.indicators.scrollbarHoverThickness);
}

TEST(SemanticColors, DarkSetLightensAndThemesWithoutExtensionsFallBack) {
  // Lightness 238/255 is about 0.93, and adding 0.15 would pass 1, so it is capped and the result
  // is white. The alpha of 128 is kept.
  EXPECT_EQ(theme::lightenHsl(QColor(0xEE, 0xEE, 0xEE, 128), 0.15), QColor(255, 255, 255, 128));
  const AppSemanticColors dark = AppSemanticColors::dark();
  EXPECT_NEAR(theme::hslLightness(dark.info), theme::hslLightness(AppSemanticColors::light().info) + 0.15, 0.01);
  EXPECT_EQ(AppSemanticColors::light().chartCategorical()[4].rgba(), 0xFF06B6D4u);

  ThemeData bare = AppTheme::build(std::nullopt, Brightness::dark, AppStyle::material);
  EXPECT_EQ(semanticColors(bare), dark);
  // With both extensions removed, the semantic colours fall back to the light set even though this
  // theme is dark. The fallback decorations are cupertino but follow the theme's brightness.
  bare.semanticColorsExtension.reset();
  bare.decorations.reset();
  EXPECT_EQ(semanticColors(bare), AppSemanticColors::light());
  EXPECT_EQ(dec(bare).style(), AppStyle::cupertino);
  EXPECT_EQ(dec(bare).brightness(), Brightness::dark);
}

TEST(AppDecorations, InterpolationSwitchesAtOneHalf) {
  const AppDecorations a(ColorScheme::fromSeed(Qt::red, Brightness::light), AppStyle::material, Brightness::light);
  const AppDecorations b(ColorScheme::fromSeed(Qt::blue, Brightness::dark), AppStyle::neumorphic, Brightness::dark);
  // Addresses are compared because the result is one of the two operands, not a blend: below 0.5
  // the first, from 0.5 the second. The reference is therefore only valid as long as that operand
  // lives. A null partner gives the first at any position.
  EXPECT_EQ(&a.lerp(&b, 0.49), &a);
  EXPECT_EQ(&a.lerp(&b, 0.5), &b);
  EXPECT_EQ(&a.lerp(nullptr, 0.9), &a);
  const AppShapes s = AppShapes::defaults();
  AppShapes other = s;
  other.md = BorderRadius::circular(20);
  // Shapes do blend: halfway between the default radius of 12 and 20 lies 16.
  EXPECT_DOUBLE_EQ(s.lerp(&other, 0.5).md.topLeft, 16);
  EXPECT_EQ(s.lerp(nullptr, 0.5), s);
}

TEST(AppDecorations, TintedSurfaceBorderDependsOnStyleAndBrightness) {
  struct Case {
    AppStyle style;
    Brightness brightness;
    bool border;
    bool colouredBorder;
  };
  // Material borders the surface in the tint itself, cupertino uses the neutral outline and only
  // in dark mode, and neumorphic relies on its two shadows.
  const Case cases[] = {
      {AppStyle::material, Brightness::light, true, true},
      {AppStyle::cupertino, Brightness::dark, true, false},
      {AppStyle::cupertino, Brightness::light, false, false},
      {AppStyle::neumorphic, Brightness::light, false, false},
  };
  const QColor tint(0x3B, 0x82, 0xF6);
  for (const Case& c : cases) {
    SCOPED_TRACE(appStyleText(c.style).toStdString());
    const AppDecorations d(ColorScheme::fromSeed(tint, c.brightness), c.style, c.brightness);
    const BoxDecoration box = d.tintedSurface(tint, 0.2);
    // Must stop the test on a mismatch, as the next check dereferences the border.
    ASSERT_EQ(box.border.has_value(), c.border);
    if (c.border) {
      EXPECT_EQ(box.border->color, c.colouredBorder ? theme::withAlpha(tint, 0.2) : theme::withAlpha(d.colorScheme().outlineVariant, 0.35));
    }
    // The 0.2 passed in shows up in the material border, while the fill has half that opacity in
    // all four cases.
    EXPECT_EQ(box.color, theme::withAlpha(tint, 0.1));
    EXPECT_EQ(box.boxShadow.size(), c.style == AppStyle::neumorphic ? 2u : 0u);
  }
}

TEST(AppDecorations, NeumorphicCardsPairAHighlightWithAShade) {
  const AppDecorations d(ColorScheme::fromSeed(Qt::red, Brightness::light), AppStyle::neumorphic, Brightness::light);
  const BoxDecoration card = d.card();
  // Ends the test unless there are two shadows, since both are indexed below. The highlight falls
  // up and left, the shade down and right by the same distance.
  ASSERT_EQ(card.boxShadow.size(), 2u);
  EXPECT_EQ(card.boxShadow[0].offset, QPointF(-3, -3));
  EXPECT_EQ(card.boxShadow[0].color.alpha(), 255);  // white blended over the surface
  EXPECT_EQ(card.boxShadow[1].offset, QPointF(3, 3));
  EXPECT_EQ(card.boxShadow[1].color, theme::withAlpha(QColor(0, 0, 0), 0.12));
  EXPECT_EQ(d.cardSelected().border, (BorderSide{d.colorScheme().primary, 1.5}));
}
