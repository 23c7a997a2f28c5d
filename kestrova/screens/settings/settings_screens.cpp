/*
 * Registers a factory for each of three settings pages under its screen key; a factory makes a new
 * widget from the context it is given. The profile page gets a single leave callback, while the
 * other two get the moves built from the router. The policy page also takes the policyId parameter
 * of the matched route.
 */
#include "kestrova/screens/settings/settings_screens.h"

#include <QPointer>
#include <QTimer>

#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/screens/settings/policy_detail_screen.h"
#include "kestrova/screens/settings/profile_screen.h"
#include "kestrova/screens/settings/settings_screen.h"

namespace kestrova {

namespace {

// Leaves a page of the branch on the next turn: back to the page below it, else to "/settings".
std::function<void()> leaveToSettings(AppRouter& router) {
  QPointer<AppRouter> target(&router);
  return [target] {
    if (!target) return;
    // The zero timer makes the move after the calling event handler returns, so a page the move
    // removes is not torn down inside its own signal. A router deleted before then cancels the
    // timer.
    QTimer::singleShot(0, target.data(), [target] {
      if (!target) return;
      if (target->canPop()) {
        target->pop();
      } else {
        target->go(QStringLiteral("/settings"));
      }
    });
  };
}

}  // namespace

void registerSettingsScreens(ScreenRegistry& registry) {
  registry.add(screens::kSettingsScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new SettingsScreen(context.container, shellRouting(context.router));
  });
  registry.add(screens::kProfileScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new ProfileScreen(context.container, leaveToSettings(context.router));
  });
  registry.add(screens::kPolicyDetailScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    return new PolicyDetailScreen(context.container, match.params.value(QStringLiteral("policyId")),
                                  shellRouting(context.router));
  });
}

}  // namespace kestrova
