#pragma once

#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "brenk_common/theme/tokens/app_shape.h"

namespace brenk {

// Corner forms carried by the theme.
struct AppShapes {
  BorderRadius xs, sm, md, lg, xl, pill;
  static AppShapes defaults();
  // Each corner form blended; `other` absent gives this one unchanged.
  AppShapes lerp(const AppShapes* other, double t) const;
  friend bool operator==(const AppShapes&, const AppShapes&) = default;
};

// Elevation levels carried by the theme.
struct AppElevations {
  double level0 = 0, level1 = 1, level2 = 3, level3 = 6, level4 = 8, level5 = 12;
  // The levels the theme registers: 0, 1, 3, 6, 8, 12.
  static AppElevations defaults() { return {}; }
  AppElevations lerp(const AppElevations* other, double t) const;
  friend bool operator==(const AppElevations&, const AppElevations&) = default;
};

// The semantic colours carried by the theme.
struct AppSemanticColorsExtension {
  AppSemanticColors colors;
  static AppSemanticColorsExtension forBrightness(Brightness brightness) {
    return {AppSemanticColors::forBrightness(brightness)};
  }
  AppSemanticColorsExtension lerp(const AppSemanticColorsExtension* other, double t) const;
  friend bool operator==(const AppSemanticColorsExtension&, const AppSemanticColorsExtension&) = default;
};

}  // namespace brenk
