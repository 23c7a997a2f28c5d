/*
 * Registers the factories that build the claims list and the claim detail page, each call making a
 * new widget from the container and router in its context.
 */
#include "kestrova/screens/claims/claims_screens.h"

#include <QStringList>

#include "brenk_common/logging/logging.h"
#include "kestrova/screens/claims/claims_screen.h"
#include "kestrova/screens/claims/event_detail_screen.h"
#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

void registerClaimsScreens(ScreenRegistry& registry) {
  registry.add(screens::kClaimsScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new ClaimsScreen(context.container, shellRouting(context.router));
  });
  registry.add(screens::kEventDetailScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    std::shared_ptr<brenk::Event> event;
    // The extra may carry the event shared or as a plain value. A shared one is passed on as the
    // same object, while a plain one is copied into a new one. With neither, event stays null.
    if (const auto* shared = match.extraAs<std::shared_ptr<brenk::Event>>()) {
      event = *shared;
    } else if (const auto* plain = match.extraAs<brenk::Event>()) {
      event = std::make_shared<brenk::Event>(*plain);
    }
    QStringList params;
    for (auto it = match.params.begin(); it != match.params.end(); ++it) params << it.key() + QStringLiteral(": ") + it.value();
    // All three texts go into one arg() call, so a "%2" inside the path is not taken for a
    // placeholder.
    brenk::logInfo(QStringLiteral("[Router] /claims/:eventId HIT — matchedLocation: %1, pathParams: {%2}, hasExtra: %3")
                       .arg(match.path, params.join(QStringLiteral(", ")),
                            match.extra.has_value() ? QStringLiteral("true") : QStringLiteral("false")));
    return new EventDetailScreen(context.container, std::move(event), shellRouting(context.router));
  });
}

}  // namespace kestrova
