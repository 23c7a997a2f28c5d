#pragma once

#include "brenk_common/theme/appearance/theme_mode_controller.h"

namespace kestrova {

using brenk::kThemeModeKey;
using ThemeSettings = brenk::ThemeSettings;

// The program's theme mode under "themeMode"; kept for the whole run.
class ThemeController : public brenk::ThemeModeController {
 public:
  // Stores the mode, then publishes it. Without current settings the state becomes the error
  // "No current theme settings" and nothing is stored. A failed write keeps the last good
  // settings as the state and raises the failure to the caller.
  QCoro::Task<> setThemeMode(brenk::ThemeMode mode);
};

extern const brenk::ControllerProvider<ThemeController> themeControllerProvider;

}  // namespace kestrova
