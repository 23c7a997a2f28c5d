/*
 * Registers a factory that builds a ScheduleScreen from the container alone, without a parent, so
 * the receiver of the page has to place it.
 */
#include "kestrova/screens/schedule/schedule_screens.h"

#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/schedule/schedule_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

void registerScheduleScreens(ScreenRegistry& registry) {
  registry.add(screens::kScheduleScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new ScheduleScreen(context.container);
  });
}

}  // namespace kestrova
