#pragma once

#include "brenk_common/providers/providers.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"

namespace kestrova {

inline constexpr const char* kThemeModeKey = "themeMode";

struct ThemeSettings {
  brenk::ThemeMode themeMode = brenk::ThemeMode::system;
  friend bool operator==(const ThemeSettings&, const ThemeSettings&) = default;
};

// The theme mode under "themeMode" ("light", "dark" or "system"); kept for the whole run.
class ThemeController : public brenk::AsyncController<ThemeSettings> {
 public:
  QCoro::Task<ThemeSettings> build(brenk::Ref& ref) override;

  // Stores the mode, then publishes it. Without current settings the state becomes the error
  // "No current theme settings" and nothing is stored. A failed write keeps the last good
  // settings as the state and raises the failure to the caller.
  QCoro::Task<> setThemeMode(brenk::ThemeMode mode);
};

extern const brenk::ControllerProvider<ThemeController> themeControllerProvider;

}  // namespace kestrova
