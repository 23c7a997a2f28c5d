#include "kestrova/screens/files/files_screens.h"

#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/files/global_files_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

void registerFilesScreens(ScreenRegistry& registry) {
  registry.add(screens::kGlobalFilesScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    return new GlobalFilesScreen(context.container, match);
  });
}

}  // namespace kestrova
