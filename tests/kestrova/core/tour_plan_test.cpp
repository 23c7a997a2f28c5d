#include "kestrova/core/tour/tour_plan.h"

#include <gtest/gtest.h>

#include "kestrova/core/router/route_table.h"
#include "kestrova/core/vorta_mount.h"

using namespace kestrova;

TEST(TourPlanTest, EveryRouteOnceWithTheDemoIdsThenTheNotFoundPage) {
  // The program's table, the module's pages included.
  mountVortaModule();
  const brenk::Json demo = {{"/assessments/:id", {{"id", "a-1"}}},
                            {"/properties/:propertyId", {{"propertyId", "p/2"}}},
                            {"/reports/:reportId/edit", {{"reportId", ""}}}};
  const QList<TourStop> stops = tourStops(demo);
  const QList<RouteDef>& routes = appRoutes();
  ASSERT_EQ(stops.size(), routes.size() + 1);
  for (int i = 0; i < routes.size(); ++i) {
    EXPECT_EQ(stops[i].pattern, routes[i].pattern);
    // Each location is one of its own route's: the ids stay in their segments.
    const QList<RouteMatch> chain = matchLocation(stops[i].location);
    ASSERT_FALSE(chain.isEmpty()) << stops[i].location.toStdString();
    EXPECT_EQ(chain.last().pattern, routes[i].pattern) << stops[i].location.toStdString();
  }
  const TourStop& notFound = stops.last();
  EXPECT_EQ(notFound.name, QStringLiteral("not-found"));
  EXPECT_TRUE(matchLocation(notFound.location).isEmpty());

  struct Case {
    const char* pattern;
    const char* name;
    const char* location;
    QStringList missing;
  } cases[] = {
      {"/", "root", "/", {}},
      {"/assessments/:id", "assessments_id", "/assessments/a-1", {}},
      {"/properties/:propertyId", "properties_propertyId", "/properties/p%2F2", {}},
      {"/reports/:reportId/edit", "reports_reportId_edit", "/reports/demo-missing-reportId/edit", {"reportId"}},
      {"/vorta/projects/:id/issues/:issueId",
       "vorta_projects_id_issues_issueId",
       "/vorta/projects/demo-missing-id/issues/demo-missing-issueId",
       {"id", "issueId"}},
  };
  for (const Case& c : cases) {
    const auto it = std::find_if(stops.begin(), stops.end(),
                                 [&](const TourStop& s) { return s.pattern == QLatin1String(c.pattern); });
    ASSERT_NE(it, stops.end()) << c.pattern;
    EXPECT_EQ(it->name, QLatin1String(c.name)) << c.pattern;
    EXPECT_EQ(it->location, QLatin1String(c.location)) << c.pattern;
    EXPECT_EQ(it->missingIds, c.missing) << c.pattern;
  }
}
