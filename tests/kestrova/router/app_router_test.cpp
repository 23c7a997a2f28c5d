/*
 * Follows the router from a requested location to the page shown, signed out and signed in.
 * Redirects depend on the session: signed out, most locations lead to /login, and a share link is
 * kept in pendingDeepLinkProvider; after sign-in the router moves to /post-sign-in, where
 * landAfterSignIn opens the remembered location or the dashboard. Further tests cover the pages
 * stacked in the shell's branches and on the root, route extras, routes handed over by a module,
 * and the hosted sign-in callback. The router and the pending link share one container, so steps
 * within a test build on each other.
 */
#include "kestrova/core/router/app_router.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "brenk_common/models/property.h"
#include "kestrova/core/router/pending_deep_link.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "tests/brenk_common/providers/session_test_support.h"

using namespace kestrova;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class AppRouterTest : public testsupport::SessionTest {
 protected:
  // The base fixture is set up first. Ann is then added both to the user pool and to the service,
  // under the same kAnn.
  void SetUp() override {
    SessionTest::SetUp();
    addPoolUser(kAnn, {{"given_name", "Ann"}, {"family_name", "Lee"}});
    addServiceUser("u-ann", kAnn, {{"firstName", "Ann"}, {"lastName", "Lee"}});
  }
  AppRouter& router() { return *container().read(authRouterProvider); }
  std::optional<QString> pendingLink() { return container().read(pendingDeepLinkProvider); }
  // Returns only once the router itself has seen the sign-in, so callers can check its location
  // straight away.
  void signInAnn() {
    signIn(kAnn);
    ASSERT_TRUE(waitUntil([&] { return router().signedIn(); }));
  }
};

}  // namespace

TEST_F(AppRouterTest, ShareLinkOpenedSignedOutWaitsForSignInThenOpens) {
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/login")) << "a new router starts at / and is signed out";
  router().go(QStringLiteral("/s/abc?x=1"));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/login"));
  // The query is remembered along with the path, so the link opens later exactly as it was asked
  // for.
  EXPECT_EQ(pendingLink(), std::optional<QString>(QStringLiteral("/s/abc?x=1")));

  signInAnn();
  // The same router follows the sign-in: from the sign-in page to the landing.
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/post-sign-in"));
  // Passed to the landing as the page it runs for; it has to stay alive until runSync returns.
  QObject page;
  runSync(landAfterSignIn(container(), router(), &page), std::chrono::milliseconds(5000));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/s/abc?x=1"));
  EXPECT_EQ(router().current().screen, QStringLiteral("ShareResolverScreen"));
  EXPECT_EQ(router().current().param(QStringLiteral("ref")), QStringLiteral("abc"));
  EXPECT_EQ(router().current().query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
  // The landing used the link up. If it stayed, the next landing would open it again instead of
  // the dashboard.
  EXPECT_FALSE(pendingLink());

  // With nothing remembered the landing opens the dashboard.
  router().go(QStringLiteral("/login"));
  // Signed in, /login leads straight on to the landing, which is a way to reach the landing again
  // without signing out.
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/post-sign-in"));
  runSync(landAfterSignIn(container(), router(), &page), std::chrono::milliseconds(5000));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/dashboard"));
}

TEST_F(AppRouterTest, RequestedLocationOpensAfterSignInOrAtOnce) {
  // Unlike a plain go() to /settings, which would be forgotten at the redirect, this call keeps
  // the location for the landing.
  openRequestedLocation(container(), router(), QStringLiteral("/settings"));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/login")) << "the signed-out redirect comes first";
  signInAnn();
  QObject page;
  runSync(landAfterSignIn(container(), router(), &page), std::chrono::milliseconds(5000));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/settings"));
  EXPECT_EQ(router().current().screen, QStringLiteral("SettingsScreen"));

  // Signed in, the location opens at once and nothing is left for a later landing.
  openRequestedLocation(container(), router(), QStringLiteral("/tickets"));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/tickets"));
  EXPECT_FALSE(pendingLink());
}

TEST_F(AppRouterTest, SignedOutRedirectTable) {
  // Only the share link is remembered: /dashboard and even the unknown /nope end on /login with
  // nothing pending. The sign-up page and the sign-in callback open without a session, the
  // callback with its query unchanged.
  struct Case {
    const char* location;
    const char* shown;
    bool remembered;
  } cases[] = {
      {"/dashboard", "/login", false},         {"/properties/7", "/login", false},
      {"/signup", "/signup", false},           {"/auth/callback?code=1&state=2", "/auth/callback?code=1&state=2", false},
      {"/login", "/login", false},             {"/vorta", "/login", false},
      {"/nope", "/login", false},              {"/s/r1", "/login", true},
  };
  for (const Case& c : cases) {
    // Clears what an earlier row may have left, so that the remembered flag belongs to this row
    // alone.
    container().notifier(pendingDeepLinkProvider).consume();
    router().go(QString::fromLatin1(c.location));
    EXPECT_EQ(router().currentLocation(), QString::fromLatin1(c.shown)) << c.location;
    EXPECT_EQ(pendingLink().has_value(), c.remembered) << c.location;
  }
}

TEST_F(AppRouterTest, SignedInRoutesRedirectsAndExtras) {
  signInAnn();
  // An unknown location keeps its own address and shows NotFoundScreen, as does /dashboard/extra,
  // so a known prefix is not enough. In /assessments/tender/123 the fixed segment has its own
  // route and is not taken for an id. /properties/7 without an extra shows the list screen,
  // because the detail needs the property handed over.
  struct Case {
    const char* location;
    const char* shown;
    const char* screen;
  } cases[] = {
      {"/", "/dashboard", "DashboardScreen"},
      {"/assessments", "/dashboard", "DashboardScreen"},
      {"/login", "/post-sign-in", "PostSignInLandingScreen"},
      {"/signup", "/post-sign-in", "PostSignInLandingScreen"},
      {"/assessments/123", "/assessments/123", "AssessmentDetailScreen"},
      {"/assessments/tender/123", "/assessments/tender/123", "TenderAssessmentDetailScreen"},
      {"/assessments/9/quotes/4", "/assessments/9/quotes/4", "QuoteRequestDetailScreen"},
      {"/properties/7", "/properties/7", "PropertiesScreen"},
      {"/tickets/5", "/tickets/5", "TicketDetailScreen"},
      {"/file-preview", "/file-preview", "FilePreviewUnavailableScreen"},
      {"/nope", "/nope", "NotFoundScreen"},
      {"/dashboard/extra", "/dashboard/extra", "NotFoundScreen"},
  };
  for (const Case& c : cases) {
    router().go(QString::fromLatin1(c.location));
    EXPECT_EQ(router().currentLocation(), QString::fromLatin1(c.shown)) << c.location;
    EXPECT_EQ(router().current().screen, QString::fromLatin1(c.screen)) << c.location;
  }

  router().go(QStringLiteral("/assessments/123"));
  // Without an extra the arguments are built from the path: the id is 123 and the name is set but
  // empty, which differs from having no name.
  const AssessmentRouteArgs stub = assessmentRouteArgs(router().current());
  ASSERT_TRUE(stub.assessment);
  EXPECT_EQ(stub.assessment->id, QStringLiteral("123"));
  EXPECT_EQ(stub.assessment->name, std::optional<QString>(QString()));
  EXPECT_FALSE(stub.isSnapshot);

  // The path is the plain assessment one; the category of the assessment passed along is what
  // selects the tender screen.
  brenk::Assessment tender(QStringLiteral("77"));
  tender.category = QStringLiteral("TENDERASSESSMENT");
  router().go(QStringLiteral("/assessments/77"), RouteExtraMap{{"assessment", tender}, {"isSnapshot", true}});
  EXPECT_EQ(router().current().screen, QStringLiteral("TenderAssessmentDetailScreen"));
  EXPECT_TRUE(assessmentRouteArgs(router().current()).isSnapshot);

  brenk::Property property(QStringLiteral("7"));
  // The same path as in the table, now with the property as extra, opens the detail.
  router().go(QStringLiteral("/properties/7"), property);
  EXPECT_EQ(router().current().screen, QStringLiteral("PropertyDetailScreen"));
  // The detail stands on the list within the branch, so there is a page to pop to, and the pop
  // ends on /properties.
  ASSERT_EQ(router().branchPages(static_cast<int>(ShellBranch::properties)).size(), 2);
  EXPECT_EQ(router().branchPages(static_cast<int>(ShellBranch::properties)).first().screen,
            QStringLiteral("PropertiesScreen"));
  EXPECT_TRUE(router().canPop());
  router().pop();
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/properties"));
}

TEST_F(AppRouterTest, ModuleRoutesHandedOverMountOnTheModuleBranch) {
  signInAnn();
  constexpr brenk::ScreenKey kToday{"ModuleToday"};
  constexpr brenk::ScreenKey kProjects{"ModuleProjects"};
  constexpr brenk::ScreenKey kProject{"ModuleProject"};
  brenk::RouteDef project{QStringLiteral("/vorta/projects/:id"), kProject};
  // An index into the list passed to setModuleRoutes: 0 is today, 1 is the project list.
  // Reordering that list means changing this number too.
  project.parent = 1;
  setModuleRoutes({{QStringLiteral("/vorta/today"), kToday}, {QStringLiteral("/vorta/projects"), kProjects}, project});
  router().go(QStringLiteral("/vorta"));
  // The bare /vorta is no page of its own and leads to the today page once the module has supplied
  // one.
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/vorta/today"));
  EXPECT_EQ(router().current().screen, QStringLiteral("ModuleToday"));
  EXPECT_EQ(router().activeBranch(), static_cast<int>(ShellBranch::vorta));
  // A direct jump to the project also builds its parent page below it, so going back leads to the
  // list.
  router().go(QStringLiteral("/vorta/projects/p7"));
  const auto& pages = router().branchPages(static_cast<int>(ShellBranch::vorta));
  ASSERT_EQ(pages.size(), 2) << "the project stands on the project list";
  EXPECT_EQ(pages.first().screen, QStringLiteral("ModuleProjects"));
  EXPECT_EQ(pages.last().param(QStringLiteral("id")), QStringLiteral("p7"));
  // The route table is reached through free functions and not through the container, so the
  // module's routes have to be taken out here or later tests would see them.
  setModuleRoutes({});
  EXPECT_TRUE(matchLocation(QStringLiteral("/vorta/today")).isEmpty());
}

TEST_F(AppRouterTest, ShellFlagsByLocation) {
  // The flags come from the location text alone, so no sign-in is needed. A section's first page
  // has the app bar without a back button, a page below it usually has both, and /claims/42 has
  // neither.
  struct Case {
    const char* location;
    bool appBar;
    bool back;
  } cases[] = {
      {"/claims/42", false, false},  {"/claims", true, false},           {"/properties/7", true, true},
      {"/records/9", true, true},    {"/properties", true, false},       {"/settings/profile", true, true},
      {"/settings", true, false},    {"/settings/policies/3", true, true}, {"/dashboard", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shellFlagsFor(QString::fromLatin1(c.location)), (ShellFlags{c.appBar, c.back})) << c.location;
  }
}

TEST_F(AppRouterTest, BranchesKeepTheirPagesUntilSignOut) {
  signInAnn();
  router().go(QStringLiteral("/records"));
  // A record opens within its branch, which now holds two pages: the list and the record.
  router().push(QStringLiteral("/records/9"));
  router().go(QStringLiteral("/files"));
  router().push(QStringLiteral("/assessments/1"));
  // The assessment pushed from /files goes on the root stack above the shell, not into the files
  // branch, and the shell stays underneath.
  EXPECT_EQ(router().rootPages().size(), 1);
  EXPECT_TRUE(router().shellInStack());
  router().pop();
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/files"));
  // Leaving the records branch for files did not shorten its stack.
  EXPECT_EQ(router().branchPages(static_cast<int>(ShellBranch::records)).size(), 2);
  // The provider may follow the router a little later, hence the wait instead of a direct read.
  EXPECT_TRUE(waitUntil([&] { return container().read(activeRouteLocationProvider) == QStringLiteral("/files"); }));

  signOut();
  EXPECT_TRUE(waitUntil([&] { return !router().signedIn(); }));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/login"));
  // Sign-out empties the branches too, so the next user does not come back to pages opened by the
  // previous one.
  EXPECT_TRUE(router().branchPages(static_cast<int>(ShellBranch::records)).isEmpty());
  EXPECT_FALSE(router().shellInStack());
}

TEST_F(AppRouterTest, HostedSignInCallbackWaitsForTheUserOrGivesUp) {
  QObject page;
  // Nobody signs in during this part, so the callback runs out of checks and falls back to /login.
  router().go(QStringLiteral("/auth/callback?code=x"));
  QElapsedTimer timer;
  timer.start();
  runSync(completeHostedSignIn(container(), router(), &page, std::chrono::milliseconds(5)), std::chrono::milliseconds(5000));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/login"));
  // Eleven waits of 5 ms come to 55 ms; the bound of 50 leaves some slack for timers that fire
  // slightly early.
  EXPECT_GE(timer.elapsed(), 50) << "one wait, then ten checks each followed by a wait";

  signInAnn();
  router().go(QStringLiteral("/auth/callback?code=y"));
  // Unlike /login, the callback location is not redirected when a user is signed in;
  // completeHostedSignIn has to move on from it.
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/auth/callback?code=y"));
  runSync(completeHostedSignIn(container(), router(), &page, std::chrono::milliseconds(5)), std::chrono::milliseconds(5000));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/post-sign-in"));
}
