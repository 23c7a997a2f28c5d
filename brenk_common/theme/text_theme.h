#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

namespace brenk {

// One text style of the theme. An empty family means the program's default family.
struct TextStyle {
  QString family;
  QStringList fallbackFamilies;
  double fontSize = 14;
  int fontWeight = 400;
  std::optional<double> letterSpacing;  // none: the default tracking
  std::optional<QColor> color;
  QList<std::pair<QString, int>> fontFeatures;

  TextStyle withColor(const QColor& c) const {
    TextStyle s = *this;
    s.color = c;
    return s;
  }
  TextStyle withWeight(int w) const {
    TextStyle s = *this;
    s.fontWeight = w;
    return s;
  }
  // A QFont of this style (pixel size, weight, absolute letter spacing) over `base`.
  QFont toFont(const QFont& base = QFont()) const;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The text theme: the display styles (toolkit defaults) and twelve styles set by the theme.
struct TextTheme {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;

  // Every size multiplied by the factor.
  TextTheme scaled(double factor) const;
  TextTheme withFallbackFamilies(const QStringList& families) const;
  QList<TextStyle*> all();
  friend bool operator==(const TextTheme&, const TextTheme&) = default;
};

}  // namespace brenk
