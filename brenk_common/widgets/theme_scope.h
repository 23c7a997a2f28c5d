#pragma once

#include <QWidget>

#include "brenk_common/theme/theme_data.h"

namespace brenk {

// A part of the window drawn in a theme of its own, whatever the program's theme is (the
// sign-in pages use a fixed one): the theme's palette and style sheet on this widget and its
// children. Painted widgets inside find the theme with themeFor().
class ThemeScope : public QWidget {
  Q_OBJECT

 public:
  explicit ThemeScope(ThemeData theme, QWidget* parent = nullptr);
  const ThemeData& theme() const { return theme_; }

 private:
  ThemeData theme_;
};

// The theme a widget is drawn in: that of the nearest ThemeScope around it, else the program's.
const ThemeData& themeFor(const QWidget* widget);

}  // namespace brenk
