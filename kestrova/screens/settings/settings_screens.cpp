#include "kestrova/screens/settings/settings_screens.h"

#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/screens/settings/settings_screen.h"

namespace kestrova {

void registerSettingsScreens(ScreenRegistry& registry) {
  registry.add(screens::kSettingsScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new SettingsScreen(context.container, shellRouting(context.router));
  });
}

}  // namespace kestrova
