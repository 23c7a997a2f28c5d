#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "brenk_common/navigation/route_match.h"
#include "brenk_common/navigation/screen_key.h"

namespace brenk {

// One route: a pattern of "/"-separated segments (":name" takes one segment), the screen it
// shows, its navigator and, for a child route, its parent (a detail page stands on its list).
struct RouteDef {
  QString pattern;
  ScreenKey screen;  // empty on a route that only redirects
  int branch = -1;
  bool transition = false;
  int parent = -1;  // index of the parent route in the table
  // A redirect of this route alone (its target), e.g. "/" → "/dashboard".
  std::function<std::optional<QString>(const RouteMatch&)> redirect;
  // Picks the screen from the match (the extra value decides for some routes).
  std::function<ScreenKey(const RouteMatch&)> chooseScreen;
};

}  // namespace brenk
