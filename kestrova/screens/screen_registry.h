#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/core/router/route_match.h"

namespace kestrova {

class AppRouter;

// What a screen is made with: the page's match (arguments, extra), the run's container and
// router.
struct ScreenContext {
  brenk::ProviderContainer& container;
  AppRouter& router;
};

using ScreenFactory = std::function<QWidget*(const RouteMatch&, const ScreenContext&)>;

// The screens by name. A screen without a factory shows a placeholder page naming the screen,
// its route and its arguments; each area registers its real screens here.
class ScreenRegistry {
 public:
  static ScreenRegistry& instance();
  void add(const QString& screen, ScreenFactory factory);
  bool has(const QString& screen) const { return factories_.contains(screen); }
  QWidget* create(const RouteMatch& match, const ScreenContext& context) const;

 private:
  ScreenRegistry();
  QHash<QString, ScreenFactory> factories_;
};

// The placeholder page of a screen not built yet: its name, the location, the path
// parameters, the query and the kind of extra value.
QWidget* makePlaceholderScreen(const RouteMatch& match);

}  // namespace kestrova
