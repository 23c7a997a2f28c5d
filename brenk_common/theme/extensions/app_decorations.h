/*
 * Defines the value types that describe a painted box, and AppDecorations, which makes them from a
 * colour scheme, a style and a brightness. The public methods name a use, such as a card or a
 * chip, and the private helpers supply the style tests and shadows they share. Results are plain
 * values with no link back to the object, so a theme change calls for a new AppDecorations and new
 * boxes.
 */
#pragma once

#include <QColor>
#include <QPointF>
#include <optional>
#include <vector>

#include "brenk_common/theme/app_style.h"
#include "brenk_common/theme/color_scheme.h"
#include "brenk_common/theme/tokens/app_shape.h"

namespace brenk {

struct BoxShadow {
  QColor color;
  QPointF offset;  // positive: down and to the right
  double blurRadius = 0;
  // The offset uses QPointF's own comparison, which tolerates tiny differences, while the blur
  // radius must match exactly.
  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

struct BorderSide {
  QColor color;
  double width = 1;
  friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

// A box: fill, corners (or a circle), an optional border on all sides and shadows.
struct BoxDecoration {
  // Many decorations are built with braces in this field order: colour, radius, circle, border,
  // shadows. Adding or moving a field means checking all of those initialisers.
  QColor color;
  // Empty for the circle decorations, which set circle instead.
  std::optional<BorderRadius> borderRadius;
  bool circle = false;
  std::optional<BorderSide> border;
  std::vector<BoxShadow> boxShadow;
  friend bool operator==(const BoxDecoration&, const BoxDecoration&) = default;
};

// The box decorations every screen uses, made from the theme's scheme, style and brightness.
class AppDecorations {
 public:
  // Takes the scheme by value and moves it in, so the object owns its colours and does not depend
  // on the caller's copy.
  AppDecorations(ColorScheme colorScheme, AppStyle style, Brightness brightness)
      : colorScheme_(std::move(colorScheme)), style_(style), brightness_(brightness) {}

  // Refers to the member itself, so the reference is valid only as long as this object.
  const ColorScheme& colorScheme() const { return colorScheme_; }
  AppStyle style() const { return style_; }
  Brightness brightness() const { return brightness_; }

  BoxDecoration card() const;
  BoxDecoration cardSelected() const;
  BoxDecoration cardFilled() const;
  BoxDecoration cardElevated() const;
  BoxDecoration imageThumbnail() const;
  BoxDecoration imageThumbnailSelected() const;
  BoxDecoration chipNeutral() const;
  BoxDecoration circleAccent() const;

  BoxDecoration coloredDot(const QColor& color) const;
  BoxDecoration coloredCircle(const QColor& color, double fillAlpha = 1.0) const;
  BoxDecoration solidPill(const QColor& color) const;
  BoxDecoration solidSurface(const QColor& color, std::optional<BorderRadius> radius = std::nullopt) const;
  BoxDecoration tintedSurface(const QColor& color, std::optional<double> borderAlpha = std::nullopt,
                              double fillAlpha = 0.1, std::optional<BorderRadius> radius = std::nullopt) const;
  BoxDecoration accentedCard(const QColor& color, double width = 1.5) const;

  // Decorations do not blend: this one below t = 0.5, the other from 0.5 on (and this one when
  // there is no other).
  const AppDecorations& lerp(const AppDecorations* other, double t) const;

  // Two objects are equal when scheme, style and brightness match, which is all the state the
  // decorations depend on.
  friend bool operator==(const AppDecorations&, const AppDecorations&) = default;

 private:
  // Material has no helper of its own: the code tests style_ directly or reaches it as the
  // remaining branch.
  bool isCupertino() const { return style_ == AppStyle::cupertino; }
  bool isNeumorphic() const { return style_ == AppStyle::neumorphic; }
  bool isDark() const { return brightness_ == Brightness::dark; }
  QColor shadowAt(double lightAlpha, double darkAlpha) const;
  std::vector<BoxShadow> neumorphicSmall() const;
  std::vector<BoxShadow> neumorphicMedium() const;
  std::vector<BoxShadow> neumorphicStrong() const;
  std::vector<BoxShadow> neumorphicPair(double hiLight, double hiDark, QPointF hiOffLight, double hiBlurLight,
                                        QPointF hiOffDark, double hiBlurDark, double shLight, double shDark,
                                        QPointF shOff, double shBlur) const;

  ColorScheme colorScheme_;
  AppStyle style_;
  Brightness brightness_;
};

}  // namespace brenk
