/*
 * Ties two screen keys to factories that create a new page on each call, from the container and
 * router in the context.
 */
#include "kestrova/screens/tickets/tickets_screens.h"

#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/screens/tickets/ticket_detail_screen.h"
#include "kestrova/screens/tickets/tickets_screen.h"

namespace kestrova {

void registerTicketsScreens(ScreenRegistry& registry) {
  registry.add(screens::kTicketsScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new TicketsScreen(context.container, shellRouting(context.router));
  });
  // The page receives the id from the route's "ticketId" parameter, not a ticket object.
  registry.add(screens::kTicketDetailScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    return new TicketDetailScreen(context.container, context.router, match.param(QStringLiteral("ticketId")));
  });
}

}  // namespace kestrova
