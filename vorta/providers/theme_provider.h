#pragma once

#include <QCoroTask>

#include "brenk_common/providers/providers.h"
#include "brenk_common/theme/appearance/theme_mode_controller.h"

namespace vorta {

// The module's own theme mode under "themeMode", read by its stand-alone views; kept for the
// whole run.
class ThemeController : public brenk::ThemeModeController {
 public:
  // Loading, then the mode is stored and published; a failed write becomes the error state.
  QCoro::Task<> setThemeMode(brenk::ThemeMode mode);
};

extern const brenk::ControllerProvider<ThemeController> themeControllerProvider;

}  // namespace vorta
