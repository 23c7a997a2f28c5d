/*
 * Supplies the appearance preferences controller, kept alive once built, and two separate sets of
 * defaults: one spelled out for the controller, one default-constructed.
 */
#include "vorta/providers/ui_preferences_provider.h"

namespace vorta {

brenk::UIPreferencesBase UIPreferencesController::defaultPreferences() const {
  return brenk::UIPreferencesBase(QColor::fromRgba(brenk::UIPreferencesBase::kDefaultAccent), brenk::ThemeMode::system,
                                  true, brenk::GradientPresets::sunsetGlow(), std::nullopt, brenk::AppStyle::cupertino);
}

// Independent of defaultPreferences(), so changing one set leaves the other as it is.
brenk::UIPreferencesBase fallbackPreferences() { return brenk::UIPreferencesBase(); }

const brenk::ControllerProvider<UIPreferencesController> uIPreferencesControllerProvider(
    QStringLiteral("vortaUIPreferencesControllerProvider"), [] { return std::make_unique<UIPreferencesController>(); },
    brenk::Lifetime::KeepAlive);

}  // namespace vorta
