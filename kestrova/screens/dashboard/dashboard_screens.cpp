#include "kestrova/screens/dashboard/dashboard_screens.h"

#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/dashboard/dashboard_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

void registerDashboardScreens(ScreenRegistry& registry) {
  registry.add(screens::kDashboardScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    // Made inside the window: styled once, and laid out for the window's width from the start.
    return new DashboardScreen(context.container, shellRouting(context.router), context.parent);
  });
}

}  // namespace kestrova
