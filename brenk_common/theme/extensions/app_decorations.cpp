/*
 * Turns the stored colour scheme, style and brightness into ready box decorations. The style picks
 * corner sizes and whether a box gets a highlight and shadow pair, a single shadow or none, while
 * the brightness picks opacities and whether a faint outline is added. Neumorphic boxes take their
 * shadows from three preset strengths that all go through neumorphicPair, and the other styles
 * build theirs with shadowAt. The methods are const and, apart from lerp, return a fresh value, so
 * they can be called in any order.
 */
#include "brenk_common/theme/extensions/app_decorations.h"

#include "brenk_common/theme/color_utils.h"

namespace brenk {

using theme::withAlpha;

// The light opacity comes first, the dark one second: shadowAt(0.06, 0.55) uses 0.06 in light mode
// and 0.55 in dark mode.
QColor AppDecorations::shadowAt(double lightAlpha, double darkAlpha) const {
  return withAlpha(colorScheme_.shadow, isDark() ? darkAlpha : lightAlpha);
}

// The highlight has its own opacity, offset and blur for light and dark mode. The shadow changes
// opacity alone, keeping one offset and blur for both.
std::vector<BoxShadow> AppDecorations::neumorphicPair(double hiLight, double hiDark, QPointF hiOffLight,
                                                      double hiBlurLight, QPointF hiOffDark, double hiBlurDark,
                                                      double shLight, double shDark, QPointF shOff,
                                                      double shBlur) const {
  // White is blended over the surface colour first, so the highlight is a lighter tint of the
  // surface rather than plain white.
  const QColor highlight =
      theme::blendOver(withAlpha(QColor(Qt::white), isDark() ? hiDark : hiLight), colorScheme_.surface);
  // The highlight is first in the list and the shadow second. The presets pass negative offsets
  // for the highlight and positive ones for the shadow, which puts the light at the top left.
  return {BoxShadow{highlight, isDark() ? hiOffDark : hiOffLight, isDark() ? hiBlurDark : hiBlurLight},
          BoxShadow{shadowAt(shLight, shDark), shOff, shBlur}};
}

std::vector<BoxShadow> AppDecorations::neumorphicSmall() const {
  // In dark mode this gives a highlight of white at 0.1, offset (-3, -3), blur 6, and a shadow at
  // 0.45, offset (2, 2), blur 4.
  return neumorphicPair(0.7, 0.1, {-2, -2}, 4, {-3, -3}, 6, 0.1, 0.45, {2, 2}, 4);
}
std::vector<BoxShadow> AppDecorations::neumorphicMedium() const {
  return neumorphicPair(0.7, 0.12, {-3, -3}, 8, {-4, -4}, 10, 0.12, 0.55, {3, 3}, 8);
}
std::vector<BoxShadow> AppDecorations::neumorphicStrong() const {
  return neumorphicPair(0.7, 0.14, {-4, -4}, 12, {-5, -5}, 14, 0.18, 0.62, {4, 4}, 12);
}

// Neumorphic returns early, so the final else branch stands for the material style. Outside
// neumorphic, light mode relies on the shadow alone and dark mode adds a thin outline.
BoxDecoration AppDecorations::card() const {
  const auto& cs = colorScheme_;
  if (isNeumorphic()) return {cs.surface, AppShape::lgBorder(), false, std::nullopt, neumorphicMedium()};
  BoxDecoration d;
  d.color = cs.surface;
  if (isCupertino()) {
    d.borderRadius = AppShape::lgBorder();
    if (isDark()) d.border = BorderSide{withAlpha(cs.outlineVariant, 0.4), 1};
    d.boxShadow = {BoxShadow{shadowAt(0.06, 0.55), {0, 1}, 3}};
  } else {
    d.borderRadius = AppShape::mdBorder();
    if (isDark()) d.border = BorderSide{withAlpha(cs.outlineVariant, 0.35), 1};
    d.boxShadow = {BoxShadow{shadowAt(0.06, 0.5), {0, 1}, 1}};
  }
  return d;
}

// The primary border takes the place of the dark mode outline. Cupertino and material also drop
// their shadow when selected, while neumorphic keeps the same pair as card().
BoxDecoration AppDecorations::cardSelected() const {
  const auto& cs = colorScheme_;
  if (isNeumorphic()) {
    return {cs.surface, AppShape::lgBorder(), false, BorderSide{cs.primary, 1.5}, neumorphicMedium()};
  }
  if (isCupertino()) return {cs.surface, AppShape::lgBorder(), false, BorderSide{cs.primary, 2.0}, {}};
  return {cs.surface, AppShape::mdBorder(), false, BorderSide{cs.primary, 1.5}, {}};
}

// Flat in every style: even neumorphic gets no shadows here and shares the large corners with
// cupertino.
BoxDecoration AppDecorations::cardFilled() const {
  return {colorScheme_.surfaceContainerLow, style_ == AppStyle::material ? AppShape::mdBorder() : AppShape::lgBorder(),
          false, std::nullopt, {}};
}

// Follows the branches of card() with stronger shadows. Material keeps the same medium corners, so
// there the lift shows in the shadow alone: in light mode the offset goes from 1 to 2, the blur
// from 1 to 6 and the opacity from 0.06 to 0.1.
BoxDecoration AppDecorations::cardElevated() const {
  const auto& cs = colorScheme_;
  if (isNeumorphic()) return {cs.surface, AppShape::xlBorder(), false, std::nullopt, neumorphicStrong()};
  BoxDecoration d;
  d.color = cs.surface;
  if (isCupertino()) {
    d.borderRadius = AppShape::xlBorder();
    if (isDark()) d.border = BorderSide{withAlpha(cs.outlineVariant, 0.4), 1};
    d.boxShadow = {BoxShadow{shadowAt(0.12, 0.6), {0, 4}, 8}};
  } else {
    d.borderRadius = AppShape::mdBorder();
    if (isDark()) d.border = BorderSide{withAlpha(cs.outlineVariant, 0.35), 1};
    d.boxShadow = {BoxShadow{shadowAt(0.1, 0.55), {0, 2}, 6}};
  }
  return d;
}

BoxDecoration AppDecorations::imageThumbnail() const {
  const auto& cs = colorScheme_;
  if (isNeumorphic()) return {cs.surfaceContainerLow, AppShape::lgBorder(), false, std::nullopt, neumorphicMedium()};
  BoxDecoration d;
  d.color = cs.surfaceContainerLow;
  if (isCupertino()) {
    d.borderRadius = AppShape::lgBorder();
    if (isDark()) d.border = BorderSide{withAlpha(cs.outlineVariant, 0.4), 1};
    d.boxShadow = {BoxShadow{shadowAt(0.05, 0.5), {0, 1}, 1}};
  } else {
    // Material sets no shadow, so in light mode a thumbnail is just fill and corners.
    d.borderRadius = AppShape::mdBorder();
    if (isDark()) d.border = BorderSide{withAlpha(cs.outlineVariant, 0.3), 1};
  }
  return d;
}

BoxDecoration AppDecorations::imageThumbnailSelected() const {
  const auto& cs = colorScheme_;
  // The primary border of width 2 applies to all styles; neumorphic then adds its shadows on top
  // of it.
  BoxDecoration d{cs.surfaceContainerLow,
                  style_ == AppStyle::material ? AppShape::mdBorder() : AppShape::lgBorder(), false,
                  BorderSide{cs.primary, 2.0}, {}};
  if (isNeumorphic()) d.boxShadow = neumorphicMedium();
  return d;
}

// Neumorphic shares the small corners with material here, unlike the cards, where it goes with
// cupertino.
BoxDecoration AppDecorations::chipNeutral() const {
  return {colorScheme_.surfaceContainerHigh, isCupertino() ? AppShape::mdBorder() : AppShape::smBorder(), false,
          std::nullopt, {}};
}

BoxDecoration AppDecorations::circleAccent() const {
  // Circles leave the corner radius empty and set the circle flag instead.
  return {withAlpha(colorScheme_.primary, 0.12), std::nullopt, true, std::nullopt, {}};
}

BoxDecoration AppDecorations::coloredDot(const QColor& color) const {
  return {color, std::nullopt, true, std::nullopt, {}};
}

BoxDecoration AppDecorations::coloredCircle(const QColor& color, double fillAlpha) const {
  return {withAlpha(color, fillAlpha), std::nullopt, true, std::nullopt, {}};
}

BoxDecoration AppDecorations::solidPill(const QColor& color) const {
  return {color, AppShape::pillBorder(), false, std::nullopt, {}};
}

BoxDecoration AppDecorations::solidSurface(const QColor& color, std::optional<BorderRadius> radius) const {
  // A radius from the caller wins in every style; the style default applies only when none is
  // given.
  BoxDecoration d{color,
                  radius ? *radius : (style_ == AppStyle::material ? AppShape::xsBorder() : AppShape::smBorder()),
                  false, std::nullopt, {}};
  if (isNeumorphic()) d.boxShadow = neumorphicSmall();
  return d;
}

// borderAlpha matters in material alone. Neumorphic uses shadows instead, and cupertino draws a
// neutral outline in dark mode whatever was passed. For example, borderAlpha 0.3 with the default
// fill gives a material box a fill at 0.1 and a border of the same colour at 0.3.
BoxDecoration AppDecorations::tintedSurface(const QColor& color, std::optional<double> borderAlpha,
                                            double fillAlpha, std::optional<BorderRadius> radius) const {
  BoxDecoration d;
  d.color = withAlpha(color, fillAlpha);
  d.borderRadius = radius ? *radius : (style_ == AppStyle::material ? AppShape::smBorder() : AppShape::mdBorder());
  if (isNeumorphic()) {
    d.boxShadow = neumorphicSmall();
  } else if (isCupertino()) {
    if (isDark()) d.border = BorderSide{withAlpha(colorScheme_.outlineVariant, 0.35), 1};
  } else if (borderAlpha) {
    d.border = BorderSide{withAlpha(color, *borderAlpha), 1};
  }
  return d;
}

BoxDecoration AppDecorations::accentedCard(const QColor& color, double width) const {
  BoxDecoration d{colorScheme_.surface,
                  style_ == AppStyle::material ? AppShape::smBorder() : AppShape::mdBorder(), false,
                  BorderSide{color, width}, {}};
  if (isNeumorphic()) d.boxShadow = neumorphicMedium();
  return d;
}

// Returns a reference to one of the two objects, not a copy, so the chosen one must outlive its
// use.
const AppDecorations& AppDecorations::lerp(const AppDecorations* other, double t) const {
  if (!other) return *this;
  return t < 0.5 ? *this : *other;
}

}  // namespace brenk
