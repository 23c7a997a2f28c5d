/*
 * Keeps one table that pairs role names with scheme members, and names a colour by the first entry
 * whose value equals it. The table's order therefore decides the name when roles share a value.
 */
#include "brenk_common/theme/theme_color_roles.h"

namespace brenk {

// Built on first use and shared by later calls. The entries are member pointers, not colours, so
// the one table serves any scheme.
const std::vector<ThemeColorRole>& themeColorRoles() {
  // Text colours first: where two roles share a value, the first one names it.
  static const std::vector<ThemeColorRole> roles{
      {"onSurface", &ColorScheme::onSurface},
      {"onSurfaceVariant", &ColorScheme::onSurfaceVariant},
      {"primary", &ColorScheme::primary},
      {"onPrimary", &ColorScheme::onPrimary},
      {"onPrimaryContainer", &ColorScheme::onPrimaryContainer},
      {"secondary", &ColorScheme::secondary},
      {"onSecondary", &ColorScheme::onSecondary},
      {"onSecondaryContainer", &ColorScheme::onSecondaryContainer},
      {"tertiary", &ColorScheme::tertiary},
      {"onTertiary", &ColorScheme::onTertiary},
      {"onTertiaryContainer", &ColorScheme::onTertiaryContainer},
      {"error", &ColorScheme::error},
      {"onError", &ColorScheme::onError},
      {"onErrorContainer", &ColorScheme::onErrorContainer},
      {"outline", &ColorScheme::outline},
      {"onInverseSurface", &ColorScheme::onInverseSurface},
      {"inversePrimary", &ColorScheme::inversePrimary},
  };
  return roles;
}

std::optional<QString> themeColorRoleOf(const ColorScheme& scheme, const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  for (const ThemeColorRole& role : themeColorRoles()) {
    // Alpha counts here, unlike in ThemeColorTranslation: a half-transparent copy of an opaque
    // onSurface does not match that role.
    if ((scheme.*role.color).rgba() == color.rgba()) return QString::fromLatin1(role.name);
  }
  return std::nullopt;
}

}  // namespace brenk
