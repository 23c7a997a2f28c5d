/*
 * Registers a builder for the analytics screen key that makes a new AnalyticsScreen on the
 * context's container at each call and ignores the route match.
 */
#include "kestrova/screens/analytics/analytics_screens.h"

#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/analytics/analytics_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

void registerAnalyticsScreens(ScreenRegistry& registry) {
  registry.add(screens::kAnalyticsScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new AnalyticsScreen(context.container);
  });
}

}  // namespace kestrova
