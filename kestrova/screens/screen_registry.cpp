/*
 * Maps screen names to factories and builds the page for a route match. The one instance fills its
 * map in the constructor, area by area, on the first call of instance(). create() then looks up
 * the matched name and falls back to a placeholder, and routesWithoutScreen() checks the route
 * table against the same map. The sign-in screens are registered here too, with a navigation that
 * queues their moves.
 */
#include "kestrova/screens/screen_registry.h"

#include <QPointer>
#include <QTimer>

#include "kestrova/core/router/app_router.h"
#include "kestrova/screens/app/router_pages.h"
#include "kestrova/screens/assessments/assessment_detail_screen.h"
#include "kestrova/screens/assessments/quotes/quote_screens.h"
#include "kestrova/screens/assessments/tender/tender_screens.h"
#include "kestrova/screens/auth/login_screen.h"
#include "kestrova/screens/auth/signup_screen.h"
#include "kestrova/screens/analytics/analytics_screens.h"
#include "kestrova/screens/claims/claims_screens.h"
#include "kestrova/screens/dashboard/dashboard_screens.h"
#include "kestrova/screens/files/files_screens.h"
#include "kestrova/screens/properties/properties_screens.h"
#include "kestrova/screens/records/records_screens.h"
#include "kestrova/screens/reports/report_edit_screen.h"
#include "kestrova/screens/schedule/schedule_screens.h"
#include "kestrova/screens/settings/settings_screens.h"
#include "kestrova/screens/share/share_resolver_screen.h"
#include "kestrova/screens/tickets/tickets_screens.h"
#include "kestrova/screens/voice_recording/voice_recording_screen.h"

namespace kestrova {

ScreenRegistry& ScreenRegistry::instance() {
  static ScreenRegistry registry;
  return registry;
}

namespace {

// Navigation of a screen through the router. The move runs on the next turn (it can replace
// the very page that asks for it), and only while the router is still on the screen's path:
// a sign-in the router has already redirected is not landed a second time.
brenk::ScreenNavigation routerNavigation(AppRouter& router, const QString& screenPath) {
  QPointer<AppRouter> target(&router);
  return brenk::ScreenNavigation{
      [target, screenPath](const QString& path) {
        if (!target) return;
        QTimer::singleShot(0, target.data(), [target, screenPath, path] {
          // Both tests run when the timer fires, not when the screen asks: if the router moved to
          // another path in between, the queued move is dropped.
          if (target && target->currentPath() == screenPath) target->go(path);
        });
      },
      [target] { return target ? target->currentLocation() : QString(); },
  };
}

void registerSignInScreens(ScreenRegistry& registry) {
  registry.add(screens::kLoginScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    auto* screen = new LoginScreen({}, context.parent);
    // The landing opens a share link remembered before sign-in, else the dashboard.
    screen->setLandingPath(QStringLiteral("/post-sign-in"));
    screen->setNavigation(routerNavigation(context.router, match.path));
    return screen;
  });
  registry.add(screens::kSignupScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    auto* screen = new SignupScreen();
    screen->setNavigation(routerNavigation(context.router, match.path));
    return screen;
  });
}

}  // namespace

// The register functions must use the reference they are given. Calling instance() from one of
// them would re-enter the initialisation of the static that is still being built, which is
// undefined behaviour.
ScreenRegistry::ScreenRegistry() {
  registerRouterPages(*this);
  registerSignInScreens(*this);
  registerAssessmentScreens(*this);
  registerClaimsScreens(*this);
  registerDashboardScreens(*this);
  registerScheduleScreens(*this);
  registerAnalyticsScreens(*this);
  registerTenderScreens(*this);
  registerQuoteScreens(*this);
  registerReportScreens(*this);
  registerFilesScreens(*this);
  registerSettingsScreens(*this);
  registerTicketsScreens(*this);
  registerPropertiesScreens(*this);
  registerShareScreens(*this);
  registerRecordsScreens(*this);
  registerVoiceRecordingScreens(*this);
}

void ScreenRegistry::add(brenk::ScreenKey screen, ScreenFactory factory) {
  // QHash::insert replaces an existing entry, so the last factory added under a name wins.
  factories_.insert(screen.name(), std::move(factory));
}

QStringList ScreenRegistry::routesWithoutScreen() const {
  QStringList out;
  for (const RouteDef& route : appRoutes()) {
    // Routes that name no screen at all are passed over, as there is nothing to register for them.
    if (!route.screen.isEmpty() && !has(route.screen.name())) out << route.pattern + QStringLiteral(" → ") + route.screen.name();
  }
  return out;
}

QWidget* ScreenRegistry::create(const RouteMatch& match, const ScreenContext& context) const {
  const auto it = factories_.find(match.screen);
  QWidget* page = it != factories_.end() ? (*it)(match, context) : makePlaceholderScreen(match);
  // Set after the factory has run, so it overrides an object name the screen gave itself in its
  // constructor. Factories must return a widget, never null.
  page->setObjectName(match.screen);
  return page;
}

}  // namespace kestrova
