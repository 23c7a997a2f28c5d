/*
 * Checks the two halves of a screen tour: the list of locations to visit and the verdict on a page
 * once it is shown. The first test builds stops from the route table and a JSON map of demo ids,
 * then feeds the locations back through matchLocation to prove that they lead to their own routes.
 * The second builds small widget pages, pairs them with facts about the route and the screen, and
 * compares the status that tourPageStatus reads from the visible widgets.
 */
#include "kestrova/core/tour/tour_plan.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "kestrova/core/router/route_table.h"
#include "kestrova/core/tour/screen_tour.h"
#include "kestrova/core/vorta_mount.h"

using namespace kestrova;

TEST(TourPlanTest, EveryRouteOnceWithTheDemoIdsThenTheNotFoundPage) {
  // The program's table, the module's pages included.
  mountVortaModule();
  // Three kinds of id: a plain one, one with a slash that must be escaped, and an empty one that
  // must count as missing.
  const brenk::Json demo = {{"/assessments/:id", {{"id", "a-1"}}},
                            {"/properties/:propertyId", {{"propertyId", "p/2"}}},
                            {"/reports/:reportId/edit", {{"reportId", ""}}}};
  const QList<TourStop> stops = tourStops(demo);
  const QList<RouteDef>& routes = appRoutes();
  // One stop per route in table order, plus the not-found page at the end.
  ASSERT_EQ(stops.size(), routes.size() + 1);
  for (int i = 0; i < routes.size(); ++i) {
    EXPECT_EQ(stops[i].pattern, routes[i].pattern);
    // Each location is one of its own route's: the ids stay in their segments.
    const QList<RouteMatch> chain = matchLocation(stops[i].location);
    ASSERT_FALSE(chain.isEmpty()) << stops[i].location.toStdString();
    // The last match is the page itself. An unescaped p/2 would add a segment, and the location
    // would no longer match /properties/:propertyId.
    EXPECT_EQ(chain.last().pattern, routes[i].pattern) << stops[i].location.toStdString();
  }
  const TourStop& notFound = stops.last();
  EXPECT_EQ(notFound.name, QStringLiteral("not-found"));
  EXPECT_TRUE(matchLocation(notFound.location).isEmpty());

  // A name is the pattern without its leading slash and colons, with the other slashes turned into
  // underscores; the bare / becomes root. An id with no usable demo value is filled in as
  // demo-missing- plus its parameter name and listed in missing, in path order.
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
    // Stops the test before the iterator is dereferenced if the pattern has no stop.
    ASSERT_NE(it, stops.end()) << c.pattern;
    EXPECT_EQ(it->name, QLatin1String(c.name)) << c.pattern;
    EXPECT_EQ(it->location, QLatin1String(c.location)) << c.pattern;
    EXPECT_EQ(it->missingIds, c.missing) << c.pattern;
  }
}

namespace {

struct PageCase {
  const char* name;
  // Adds the page's views.
  std::function<void(QWidget& page)> build;
  TourPageFacts facts;
  const char* status;
};

// The page must already have a layout, since the label is added through page.layout(). The page
// owns the label.
QLabel* addLabel(QWidget& page, const char* text, const char* objectName = "") {
  auto* label = new QLabel(QString::fromUtf8(text), &page);
  label->setObjectName(QString::fromLatin1(objectName));
  page.layout()->addWidget(label);
  return label;
}

// Base facts of a page opened for a demo record that shows the screen its route declares; the
// cases change single fields from here.
TourPageFacts demoRecord() {
  TourPageFacts facts;
  facts.forDemoRecord = true;
  facts.declaredScreen = QStringLiteral("FilePreviewScreen");
  facts.shownScreen = QStringLiteral("FilePreviewScreen");
  return facts;
}

}  // namespace

TEST(TourPageStatusTest, APageIsOkOnlyWhenItShowsItsOwnUsableView) {
  TourPageFacts otherScreen = demoRecord();
  otherScreen.forDemoRecord = false;
  otherScreen.shownScreen = QStringLiteral("ProjectListScreen");
  TourPageFacts redirected = otherScreen;
  // With the route changed by a redirect, a differing screen is expected and must not be reported
  // as another page.
  redirected.sameRoute = false;
  TourPageFacts plainPage = demoRecord();
  plainPage.forDemoRecord = false;
  // The same empty state is "empty" for a demo record, which should have content, but "ok" on a
  // plain list page. It also has to be visible and fill the page: a 20 pixel section beside a 250
  // pixel label does not count. When an error view and a not-found view are both present, the
  // error view wins.
  const PageCase cases[] = {
      {"a page with its content", [](QWidget& p) { addLabel(p, "Kitchen photos"); }, demoRecord(), "ok"},
      {"not available", [](QWidget& p) { addLabel(p, "File preview not available"); }, plainPage, "not available"},
      {"another route's screen", [](QWidget& p) { addLabel(p, "Projects"); }, otherScreen, "other page"},
      {"a redirect is no other page", [](QWidget& p) { addLabel(p, "Dashboard"); }, redirected, "ok"},
      {"empty state of a demo record", [](QWidget& p) { addLabel(p, "No tasks yet", "issuesEmptyState"); }, demoRecord(), "empty"},
      {"empty state on a list page", [](QWidget& p) { addLabel(p, "No tasks yet", "issuesEmptyState"); }, plainPage, "ok"},
      {"a small empty section beside the content", [](QWidget& p) {
         addLabel(p, "Fix the gutter", "issueTitle")->setMinimumHeight(250);
         addLabel(p, "No sub-tasks", "subIssuesEmpty")->setFixedHeight(20);
       }, demoRecord(), "ok"},
      {"a hidden empty state", [](QWidget& p) { addLabel(p, "No tasks yet", "issuesEmptyState")->hide(); }, demoRecord(), "ok"},
      {"marked empty state", [](QWidget& p) { addLabel(p, "Nothing here")->setProperty("emptyState", true); }, demoRecord(), "empty"},
      {"not found", [](QWidget& p) { addLabel(p, "Assessment not found", "assessmentNotFound"); }, demoRecord(), "not found"},
      {"error view first", [](QWidget& p) {
         addLabel(p, "Failed", "errorView");
         addLabel(p, "Report not found", "reportNotFound");
       }, demoRecord(), "error view"},
      {"placeholder", [](QWidget& p) { addLabel(p, "Coming soon")->setProperty("placeholderScreen", true); }, plainPage, "placeholder"},
  };
  for (const PageCase& c : cases) {
    QWidget page;
    // A layout built with the page as parent installs itself on it, which addLabel relies on.
    new QVBoxLayout(&page);
    c.build(page);
    page.resize(400, 300);
    page.show();
    // Lays the labels out now, so the status is judged on their final sizes without running the
    // event loop.
    page.layout()->activate();
    EXPECT_EQ(tourPageStatus(&page, c.facts), QString::fromLatin1(c.status)) << c.name;
  }
}
