#pragma once

#include "brenk_common/theme/appearance/ui_preferences_controller_mixin.h"
#include "kestrova/services/models/ui_preferences.h"

namespace kestrova {

// The program's appearance preferences under "ui_preferences"; kept for the whole run.
class UIPreferencesController : public brenk::UIPreferencesControllerMixin<AppUIPreferences> {
 public:
  AppUIPreferences defaultPreferences() const override { return AppUIPreferences(); }
};

extern const brenk::ControllerProvider<UIPreferencesController> uIPreferencesControllerProvider;

}  // namespace kestrova
