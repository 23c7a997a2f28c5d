#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

#include "brenk_common/theme/color_scheme.h"

namespace brenk {

// A colour of the scheme by name, so that a widget can ask for "onSurfaceVariant" text instead of
// baking in today's value: the style sheet of every theme colours `QLabel[themeColor="<name>"]`,
// and a theme switch recolours such labels with everything else.
struct ThemeColorRole {
  const char* name;
  QColor ColorScheme::*color;
};

const std::vector<ThemeColorRole>& themeColorRoles();

// The name of the scheme colour equal to `color` (alpha included), or none.
std::optional<QString> themeColorRoleOf(const ColorScheme& scheme, const QColor& color);

// The dynamic property that names the role.
inline constexpr const char* kThemeColorProperty = "themeColor";

}  // namespace brenk
