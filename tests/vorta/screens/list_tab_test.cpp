/*
 * Checks that a project's list tab survives its issues being loaded again: the view, the search
 * and the open detail pane must be the same objects afterwards, and a failed load must be
 * recoverable. The fixture stores two issues, signs in and installs the detail pane before a tab
 * opens. Tests then trigger loads through the issue provider, not through the tab, and wait until
 * the tab has settled.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "brenk_common/utils/spawn.h"
#include "tests/vorta/src/installed_views_guard.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/issue_detail/issue_detail_pane.h"
#include "vorta/screens/project/tabs/list_tab.h"
#include "vorta/widgets/hierarchical_issue_view.h"

using namespace vorta;
using testsupport::waitUntil;

namespace {

constexpr const char* kIssuesPath = "/go-api/pm/projects/p1/issues";

class ListTabTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    putIssue("p1", "gutter", {{"name", "Fix the gutter"}, {"status", "IN_PROGRESS"}});
    putIssue("p1", "fence", {{"name", "Paint the fence"}, {"status", "IN_PROGRESS"}});
    signIn(kAnn);
    installIssueDetailPane();
  }
  // The tab is made wide enough for the view's wide layout, and the wait includes isWide(), since
  // the tests go on to open an issue in the pane.
  ListTab* open() {
    auto* tab = new ListTab(container(), navigation_.navigation(), QStringLiteral("p1"), window_.get());
    tab->setGeometry(0, 0, 1400, 760);
    showWindow(1400, 760);
    tab->show();
    EXPECT_TRUE(waitUntil([&] {
      return tab->issueView() && tab->bodyState() == QLatin1String("list") && tab->issueView()->isWide();
    })) << tab->bodyState().toStdString();
    return tab;
  }
  // A rising request count comes first for a reason: just after the trigger the provider may not
  // be loading yet and the old list still shows, so the other two conditions alone could pass
  // before any reload.
  bool reloaded(ListTab* tab, std::size_t getsBefore) {
    return requests("GET", kIssuesPath).size() > getsBefore && !container().read(issueProvider(QStringLiteral("p1"))).isLoading() &&
           tab->bodyState() == QLatin1String("list");
  }

  vortatest::InstalledViewsGuard views_;
  vortatest::FakeNavigation navigation_;
};

// A value set in the detail pane makes the project's issues load again (the holder is
// invalidated); "Retry" and a batch change refresh them. Either way the list the user works in
// stays: the same view, its search and the issue open in its pane.
TEST_F(ListTabTest, AReloadOfTheIssuesKeepsTheViewItsFiltersAndTheOpenPane) {
  for (const bool invalidated : {true, false}) {
    SCOPED_TRACE(invalidated ? "invalidated" : "refreshed");
    ListTab* tab = open();
    HierarchicalIssueView* view = tab->issueView();
    ASSERT_TRUE(view);
    view->setSearch(QStringLiteral("gutter"));
    view->openIssueInPane(QStringLiteral("gutter"), QStringLiteral("p1"));
    ASSERT_TRUE(waitUntil([&] {
      auto* pane = qobject_cast<IssueDetailPane*>(view->pane());
      return pane && pane->view() != IssueDetailPane::View::loading;
    }));
    QWidget* pane = view->pane();
    // "gutter" matches one of the two stored names, so a lost search would show as a count of 2.
    ASSERT_EQ(view->filteredIssues().size(), 1);

    const std::size_t gets = requests("GET", kIssuesPath).size();
    if (invalidated) {
      container().invalidate(issueProvider(QStringLiteral("p1")));
    } else {
      brenk::spawn(container().notifier(issueProvider(QStringLiteral("p1"))).refresh());
    }
    ASSERT_TRUE(waitUntil([&] { return reloaded(tab, gets); })) << tab->bodyState().toStdString();
    // A view or pane replaced during the reload would be waiting for deletion; clearing it now
    // keeps it from passing for the current one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();

    EXPECT_EQ(tab->issueView(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->filter().search, QStringLiteral("gutter"));
    EXPECT_EQ(view->filteredIssues().size(), 1);
    EXPECT_EQ(view->paneIssueId(), std::optional<QString>(QStringLiteral("gutter")));
    EXPECT_EQ(view->pane(), pane) << "the open pane stays";
    EXPECT_TRUE(pane->isVisible());
    // The next round opens a fresh tab in the same window.
    delete tab;
  }
}

// A failed load shows the error page; "Retry" brings the list back in a view that shows.
TEST_F(ListTabTest, AfterAFailedLoadTheListComesBack) {
  ListTab* tab = open();
  standin().injectStatus("GET", kIssuesPath, 500, R"({"message":"down"})", -1);
  brenk::spawn(container().notifier(issueProvider(QStringLiteral("p1"))).refresh());
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("error"); })) << tab->bodyState().toStdString();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The fault would otherwise answer the second refresh too.
  standin().clearFaults();
  brenk::spawn(container().notifier(issueProvider(QStringLiteral("p1"))).refresh());
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("list") && tab->issueView(); }));
  // Qt keeps a child created under a visible parent hidden until it is shown, so a rebuilt view
  // could hold both issues and still not be seen.
  EXPECT_TRUE(tab->issueView()->isVisible());
  EXPECT_EQ(tab->issueView()->filteredIssues().size(), 2);
}

}  // namespace
