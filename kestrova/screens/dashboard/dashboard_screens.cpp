#include "kestrova/screens/dashboard/dashboard_screens.h"

#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/dashboard/dashboard_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

void registerDashboardScreens(ScreenRegistry& registry) {
  registry.add(screens::kDashboardScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new DashboardScreen(context.container, shellRouting(context.router));
  });
}

}  // namespace kestrova
