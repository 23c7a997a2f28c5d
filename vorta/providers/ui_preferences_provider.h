#pragma once

#include "brenk_common/providers/providers.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"
#include "brenk_common/theme/appearance/ui_preferences_controller_mixin.h"

namespace vorta {

// The module's own appearance preferences under "ui_preferences", read by its stand-alone
// views; kept for the whole run. Nothing stored (or nothing readable): teal, system, the
// "Sunset Glow" gradient on, cupertino.
class UIPreferencesController : public brenk::UIPreferencesControllerMixin<brenk::UIPreferencesBase> {
 public:
  brenk::UIPreferencesBase defaultPreferences() const override;
};

extern const brenk::ControllerProvider<UIPreferencesController> uIPreferencesControllerProvider;

// What the sidebar and the quick picker show while the preferences load: teal, system, no
// gradient, cupertino.
brenk::UIPreferencesBase fallbackPreferences();

}  // namespace vorta
