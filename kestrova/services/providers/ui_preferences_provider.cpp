/*
 * Defines the kept-alive provider that creates the appearance preferences controller, whose own
 * class adds only the default values.
 */
#include "kestrova/services/providers/ui_preferences_provider.h"

namespace kestrova {

const brenk::ControllerProvider<UIPreferencesController> uIPreferencesControllerProvider(
    QStringLiteral("uIPreferencesControllerProvider"), [] { return std::make_unique<UIPreferencesController>(); },
    brenk::Lifetime::KeepAlive);

}  // namespace kestrova
