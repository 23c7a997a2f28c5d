#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "brenk_common/providers/providers.h"

namespace kestrova {

// One button a page puts into the app bar: an icon button (glyph of the icon font, tooltip,
// action), drawn by the bar in its own colours. The page that published it is its owner: once
// the owner is gone the action is not shown and never called.
struct PageAction {
  char16_t glyph = 0;
  QString tooltip;
  std::function<void()> onPressed;
  QPointer<QObject> owner;
  // Draws the action as the page's own view instead of an icon button (kept as it is by the
  // bar); given the bar's row as parent.
  std::function<QObject*(QObject* parent)> makeView;
};

// The actions on show and the route of the page that published them.
struct PageActionsState {
  QString route;
  QList<PageAction> actions;
};

// The app bar's page actions. A page publishes (replacing the whole list) when
// `activeRouteLocationProvider` equals its own route; the bar shows the list only while the
// active route is still the one it was published for, so a button never calls into a page
// that is gone.
class PageActions : public brenk::StateController<PageActionsState> {
 public:
  PageActions() : StateController(PageActionsState{}) {}
  void setActions(const QString& route, QList<PageAction> actions) {
    setState(PageActionsState{route, std::move(actions)});
  }
  void clearActions() { setState(PageActionsState{}); }
};

extern const brenk::StateControllerProvider<PageActions> pageActionsProvider;

// The matched location of the shell page on show ("" until the first shell page); written
// only by the router.
extern const brenk::SettableProvider<QString> activeRouteLocationProvider;

// The actions the bar shows for `activeRoute`: those published for it whose owner still exists.
QList<PageAction> visiblePageActions(const PageActionsState& state, const QString& activeRoute);

// The contract for pages inside the shell: when the active route equals `route`, publish
// `actions` (an empty list clears) on the next event-loop turn, if `page` still exists.
void publishPageActions(brenk::ProviderContainer& container, QObject* page, const QString& route,
                        QList<PageAction> actions);

}  // namespace kestrova
