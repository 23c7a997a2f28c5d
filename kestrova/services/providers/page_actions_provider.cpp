/*
 * Keeps the buttons of the page on show for the app bar. publishPageActions checks the active
 * route, then hands the list to the shared PageActions state on the next event-loop turn.
 * visiblePageActions compares the route again when the state is read, so actions left over from
 * another route stay hidden.
 */
#include "kestrova/services/providers/page_actions_provider.h"

#include <QTimer>

namespace kestrova {

const brenk::StateControllerProvider<PageActions> pageActionsProvider(
    QStringLiteral("pageActionsProvider"), [](brenk::Ref&) { return std::make_unique<PageActions>(); },
    brenk::Lifetime::KeepAlive);

const brenk::SettableProvider<QString> activeRouteLocationProvider(
    QStringLiteral("activeRouteLocationProvider"), [](brenk::Ref&) { return QString(); }, brenk::Lifetime::KeepAlive);

QList<PageAction> visiblePageActions(const PageActionsState& state, const QString& activeRoute) {
  QList<PageAction> visible;
  if (state.route.isEmpty() || state.route != activeRoute) return visible;
  for (const PageAction& action : state.actions) {
    if (action.owner) visible.append(action);
  }
  return visible;
}

void publishPageActions(brenk::ProviderContainer& container, QObject* page, const QString& route,
                        QList<PageAction> actions) {
  if (container.read(activeRouteLocationProvider) != route) return;
  QPointer<QObject> alive = page;
  QPointer<brenk::ProviderContainer> holder = &container;
  QTimer::singleShot(0, page, [alive, holder, route, actions = std::move(actions)]() mutable {
    if (!alive || !holder) return;
    for (PageAction& action : actions) {
      // visiblePageActions drops an action without an owner, so the publishing page is filled in
      // here; an owner already set is kept.
      if (!action.owner) action.owner = alive;
    }
    PageActions& pageActions = holder->notifier(pageActionsProvider);
    if (actions.isEmpty()) {
      pageActions.clearActions();
    } else {
      pageActions.setActions(route, std::move(actions));
    }
  });
}

}  // namespace kestrova
