#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/navigation/screen_factory.h"
#include "brenk_common/widgets/placeholder_screen.h"
#include "kestrova/core/router/route_table.h"

namespace kestrova {

class AppRouter;

// What a screen is made with: the page's match (arguments, extra), the run's container and
// router.
struct ScreenContext {
  brenk::ProviderContainer& container;
  AppRouter& router;
  // The widget the page goes into. A page made inside its window is styled once; one made alone
  // is styled again, with everything in it, when it is moved in.
  QWidget* parent = nullptr;
};

using ScreenFactory = brenk::ScreenFactoryOf<ScreenContext>;

// The screens by name. A screen without a factory shows a placeholder page naming the screen,
// its route and its arguments; each area registers its real screens here.
class ScreenRegistry {
 public:
  static ScreenRegistry& instance();
  void add(brenk::ScreenKey screen, ScreenFactory factory);
  bool has(const QString& screen) const { return factories_.contains(screen); }
  QWidget* create(const RouteMatch& match, const ScreenContext& context) const;
  // The routes whose screen has no factory yet ("/claims → ClaimsScreen"), in table order.
  QStringList routesWithoutScreen() const;

 private:
  ScreenRegistry();
  QHash<QString, ScreenFactory> factories_;
};

using brenk::makePlaceholderScreen;

}  // namespace kestrova
