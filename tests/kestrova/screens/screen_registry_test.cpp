/*
 * Compares the registry's list of routes lacking a screen with the route table, entry by entry,
 * then pins a few routes that must not be on it.
 */
#include "kestrova/screens/screen_registry.h"

#include <gtest/gtest.h>

using namespace kestrova;

// The registry reports the routes whose screen is still a placeholder, and only those.
TEST(ScreenRegistry, ListsTheRoutesStillWithoutAScreen) {
  const QStringList missing = ScreenRegistry::instance().routesWithoutScreen();
  for (const RouteDef& route : appRoutes()) {
    // A route without a screen type has no name to look up, so it is left out.
    if (route.screen.isEmpty()) continue;
    const QString entry = route.pattern + QStringLiteral(" → ") + route.screen.name();
    EXPECT_EQ(missing.contains(entry), !ScreenRegistry::instance().has(route.screen.name())) << entry.toStdString();
  }
  EXPECT_FALSE(missing.contains(QStringLiteral("/login → LoginScreen")));
  EXPECT_FALSE(missing.contains(QStringLiteral("/post-sign-in → PostSignInLandingScreen")));
  for (const QString& entry : missing) EXPECT_FALSE(entry.startsWith(QStringLiteral("/ →"))) << entry.toStdString();
}
