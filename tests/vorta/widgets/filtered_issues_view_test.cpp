/*
 * Checks which issues a filtered view hands to its builder as filters, sorting and the issue list
 * change. Tests store issues, sign in, load them through the project's provider and then drive the
 * view directly. The builder records each list it receives, so a test can inspect what was passed
 * on as well as the view's own filter state.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/widgets/filtered_issues_view.h"
#include "vorta/widgets/task_filter_bar.h"

using namespace vorta;
using brenk::ProcessingStatus;
using testsupport::waitUntil;

namespace {

QStringList viewIdsOf(const IssueRecords& issues) {
  QStringList out;
  for (const auto& issue : issues) out << issue->id;
  return out;
}

class FilteredIssuesViewTest : public vortatest::TaskViewTest {
 protected:
  // The project's issues as its holder has them.
  IssueRecords loaded() {
    watch(issueProvider(QStringLiteral("p1")));
    return dataOf(issueProvider(QStringLiteral("p1")));
  }
  // The refresh is run to its end before the data is read, so issues added since the last load are
  // included.
  IssueRecords reloaded() {
    run(container().notifier(issueProvider(QStringLiteral("p1"))).refresh());
    return dataOf(issueProvider(QStringLiteral("p1")));
  }
  // A view whose builder records each list it is given and shows a label.
  FilteredIssuesView* build(const IssueRecords& issues) {
    // The window is the parent and owns the view; tests use the returned pointer without deleting
    // it.
    auto* view = new FilteredIssuesView(
        issues,
        [this](QWidget* context, const IssueRecords& given) -> QWidget* {
          built_.append(given);
          return new QLabel(QStringLiteral("%1 issues").arg(given.size()), context);
        },
        window_.get());
    view->setGeometry(0, 0, 1000, 600);
    showWindow();
    return view;
  }
  QList<IssueRecords> built_;
};

TEST_F(FilteredIssuesViewTest, AllDoneShowsAllAndWithoutFiltersTheBuilderGetsTheListItself) {
  putIssue("p1", "b", {{"name", "beta"}, {"status", "SUCCEEDED"}});
  putIssue("p1", "a", {{"name", "Alpha"}, {"status", "SUCCEEDED"}});
  signIn(kAnn);
  const IssueRecords issues = loaded();
  FilteredIssuesView* view = build(issues);
  // The default filter selects the open statuses present. Here there are none, and an empty set
  // means no status filter, so finished issues show instead of an empty page.
  EXPECT_TRUE(view->filter().statuses.empty()) << "every present status is closed";
  ASSERT_FALSE(built_.isEmpty());
  // Equal contents would not be enough: isSharedWith() holds only while both lists use the same
  // storage, so it fails if the view copies or rebuilds the list without need.
  EXPECT_TRUE(built_.last().isSharedWith(issues)) << "the project's own list object, in its order";
  EXPECT_EQ(viewIdsOf(built_.last()), viewIdsOf(issues));

  view->setSortOrder(SortOrder::nameAZ);
  EXPECT_EQ(viewIdsOf(built_.last()), (QStringList{"a", "b"}));
  view->setSearch(QStringLiteral("alp"));
  EXPECT_EQ(viewIdsOf(built_.last()), QStringList{"a"});
  view->setSearch(QStringLiteral("Project"));  // the project's name plays no part here
  ASSERT_TRUE(view->noMatchesView());
  // The body and the no-matches view replace each other; only one exists at a time.
  EXPECT_FALSE(view->body());
}

TEST_F(FilteredIssuesViewTest, NewStatusesJoinTheDefaultFilterUntilTheUserSetsIt) {
  putIssue("p1", "open", {{"status", "IN_PROGRESS"}});
  putIssue("p1", "done", {{"status", "SUCCEEDED"}});
  signIn(kAnn);
  FilteredIssuesView* view = build(loaded());
  EXPECT_EQ(view->filter().statuses, StatusSet{ProcessingStatus::inProgress});
  EXPECT_EQ(viewIdsOf(view->filteredIssues()), QStringList{"open"});

  putIssue("p1", "review", {{"status", "UNDER_REVIEW"}});
  // While the default is in force, new issues recompute it: UNDER_REVIEW joins the set, while
  // SUCCEEDED is offered as an option but stays unselected.
  view->setIssues(reloaded());
  EXPECT_EQ(view->filter().statuses, (StatusSet{ProcessingStatus::inProgress, ProcessingStatus::underReview}));
  EXPECT_EQ(view->filterBar()->values().statusOptions,
            (QList<ProcessingStatus>{ProcessingStatus::inProgress, ProcessingStatus::succeeded, ProcessingStatus::underReview}));

  view->setStatuses({ProcessingStatus::inProgress});  // the user's choice ends the default
  putIssue("p1", "later", {{"status", "BACKLOG"}});
  // The BACKLOG issue would have joined the default set; after an explicit choice the set stays as
  // the user left it.
  view->setIssues(reloaded());
  EXPECT_EQ(view->filter().statuses, StatusSet{ProcessingStatus::inProgress});
  EXPECT_FALSE(view->usingDefaultStatusFilter());
}

TEST_F(FilteredIssuesViewTest, IssuesWithoutAStatusShowUntilTheUserFiltersByStatus) {
  putIssue("p1", "open", {{"status", "IN_PROGRESS"}});
  putIssue("p1", "done", {{"status", "SUCCEEDED"}});
  putIssue("p1", "fresh", {{"status", nullptr}});
  signIn(kAnn);
  const IssueRecords issues = loaded();
  ASSERT_EQ(issues.size(), 3);
  FilteredIssuesView* view = build(issues);
  EXPECT_EQ(view->filter().statuses, StatusSet{ProcessingStatus::inProgress});
  QStringList shown = viewIdsOf(view->filteredIssues());
  // Sorted because this test is about membership, not order.
  shown.sort();
  EXPECT_EQ(shown, (QStringList{"fresh", "open"})) << "the default hides closed issues only";

  // The set is the same as the default one, yet "fresh" now drops out: a chosen status requires a
  // match, while the default lets issues without a status through.
  view->setStatuses({ProcessingStatus::inProgress});
  EXPECT_EQ(viewIdsOf(view->filteredIssues()), QStringList{"open"}) << "a status chosen by the user";
  view->setStatuses({});
  EXPECT_EQ(viewIdsOf(view->filteredIssues()).size(), 3) << "no status filter: every issue";
}

TEST_F(FilteredIssuesViewTest, AnEmptyProjectShowsNoMatchesOnlyUnderAFilter) {
  signIn(kAnn);
  FilteredIssuesView* view = build(loaded());
  ASSERT_TRUE(view->body());
  EXPECT_TRUE(built_.last().isEmpty()) << "no filter: the builder gets the empty list";
  // A sort order other than the initial one is enough to count as a filter here, so the empty list
  // now gives the no-matches view.
  view->setSortOrder(SortOrder::nameAZ);
  ASSERT_TRUE(view->noMatchesView());
  EXPECT_FALSE(view->body());
  QStringList texts;
  for (QLabel* label : view->noMatchesView()->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("No items match the current filters.")));
}

}  // namespace
