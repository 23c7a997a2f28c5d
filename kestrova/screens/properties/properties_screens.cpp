/*
 * Registers two factories that turn a matched route into a widget and hand it the container and
 * the shell's routing. The detail factory depends on the record sent with the route, as
 * PropertiesScreen::openProperty() does.
 */
#include "kestrova/screens/properties/properties_screens.h"

#include <QPointer>

#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/properties/properties_screen.h"
#include "kestrova/screens/properties/property_detail_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

void registerPropertiesScreens(ScreenRegistry& registry) {
  registry.add(screens::kPropertiesScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    // The page can hold these callbacks longer than the router exists; once it is gone, going back
    // counts as impossible.
    QPointer<AppRouter> router(&context.router);
    PropertiesScreen::BackNavigation back;
    back.canGoBack = [router] { return router && router->canPop(); };
    back.goBack = [router] {
      if (router) router->pop();
    };
    return new PropertiesScreen(context.container, shellRouting(context.router), std::move(back));
  });
  registry.add(screens::kPropertyDetailScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    std::shared_ptr<brenk::Property> property;
    // The extra value may be a shared pointer, which is shared with the sender, or a plain record,
    // which is copied.
    if (const auto* shared = match.extraAs<std::shared_ptr<brenk::Property>>()) {
      property = *shared;
    } else if (const auto* plain = match.extraAs<brenk::Property>()) {
      property = std::make_shared<brenk::Property>(*plain);
    }
    // Covers both a missing extra and a null pointer.
    if (!property) return makePlaceholderScreen(match);
    return new PropertyDetailScreen(context.container, std::move(property), shellRouting(context.router));
  });
}

}  // namespace kestrova
