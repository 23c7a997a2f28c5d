#include <gtest/gtest.h>

#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "vorta/providers/task_list_providers.h"

using namespace brenk;
using namespace vorta;

namespace {

// Keeps the order of the rows, so comparing the result also checks the sorting.
QStringList issueIdsOf(const MyTaskList& rows) {
  QStringList ids;
  for (const auto& row : rows) ids << row.issue->id;
  return ids;
}

class TaskListProvidersTest : public testsupport::VortaHolderTest {
 protected:
  // A stored date `days` from the test's now, as the service sends it (UTC).
  std::string day(int days) { return clock_->now().toUtc().addSeconds(qint64(days) * 86400).toIso8601().toStdString(); }
};

TEST_F(TaskListProvidersTest, NobodySignedInOrNoProjectsGivesEmptyListsWithoutIssueRequests) {
  // The issue is assigned to Ann, but no project is stored for her, so it must not show up or be
  // asked for.
  putIssue("p1", "a");
  watch(myTasksProvider);
  watch(todaysTasksProvider);
  EXPECT_TRUE(dataOf(myTasksProvider).isEmpty());
  EXPECT_TRUE(dataOf(todaysTasksProvider).isEmpty());
  signIn(kAnn);  // Ann holds no project
  // Waiting for the project request makes sure the lists have reacted to the sign-in. Without it
  // the checks below could still read the signed-out values.
  EXPECT_TRUE(testsupport::waitUntil([&] { return sent("GET", "/go-api/pm/projects") >= 1; }));
  EXPECT_TRUE(dataOf(myTasksProvider).isEmpty());
  EXPECT_TRUE(dataOf(todaysTasksProvider).isEmpty());
  EXPECT_EQ(sentMatching("GET", "/go-api/pm/projects/.*/issues"), 0u);
}

TEST_F(TaskListProvidersTest, MyTasksAreTheUsersIssuesByDueDateWithUndatedOnesLast) {
  putProject("p1");
  putProject("p2");
  putIssue("p1", "late", {{"timeEnd", day(5)}});
  putIssue("p1", "undated");
  putIssue("p2", "soon", {{"timeEnd", day(1)}});
  // This issue and the next are due first of all, so a missing filter on the assignee would put
  // them at the head of the list.
  putIssue("p2", "nobodys", {{"assignedUser", Json::array()}, {"timeEnd", day(0)}});
  putIssue("p2", "bobs", {{"assignedUser", {{{"id", "bob"}}}}, {"timeEnd", day(0)}});
  signIn(kAnn);
  watch(myTasksProvider);
  const MyTaskList rows = dataOf(myTasksProvider);
  EXPECT_EQ(issueIdsOf(rows), (QStringList{"soon", "late", "undated"}));
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].project->id, QStringLiteral("p2"));
}

// TODAY_ACTIVE issues are listed whatever their dates. IN_PROGRESS ones need a start no later than
// today and an end no earlier, and follow after them. Within each part the earlier end comes
// first: "today-only" (day 0) stands before "spanning" (day 3).
TEST_F(TaskListProvidersTest, TodaysTasksAreTheActiveOnesThenTheRunningOnesSpanningToday) {
  putProject("p1");
  putIssue("p1", "active-undated", {{"status", "TODAY_ACTIVE"}});
  putIssue("p1", "active-old", {{"status", "TODAY_ACTIVE"}, {"timeStart", day(-9)}, {"timeEnd", day(-8)}});
  putIssue("p1", "spanning", {{"status", "IN_PROGRESS"}, {"timeStart", day(-2)}, {"timeEnd", day(3)}});
  putIssue("p1", "today-only", {{"status", "IN_PROGRESS"}, {"timeStart", day(0)}, {"timeEnd", day(0)}});
  // With no start date the issue does not count as spanning today, even though it is due today.
  putIssue("p1", "due-only", {{"status", "IN_PROGRESS"}, {"timeEnd", day(0)}});
  putIssue("p1", "ended", {{"status", "IN_PROGRESS"}, {"timeStart", day(-5)}, {"timeEnd", day(-1)}});
  putIssue("p1", "later", {{"status", "IN_PROGRESS"}, {"timeStart", day(1)}, {"timeEnd", day(4)}});
  // The dates span today, but the status is neither active nor running, so it stays out.
  putIssue("p1", "backlog", {{"status", "BACKLOG"}, {"timeStart", day(-1)}, {"timeEnd", day(1)}});
  signIn(kAnn);
  watch(todaysTasksProvider);
  EXPECT_EQ(issueIdsOf(dataOf(todaysTasksProvider)),
            (QStringList{"active-old", "active-undated", "today-only", "spanning"}));
  EXPECT_EQ(sent("GET", "/go-api/pm/projects/p1/issues"), 1u) << "both parts read one fetch";
}

TEST(TodaysTasks, EachIssueIsListedOnce) {
  auto project = std::make_shared<Assessment>(QStringLiteral("p1"));
  auto issue = std::make_shared<LineItem>(QStringLiteral("i1"));
  issue->status = ProcessingStatus::todayActive;
  issue->assignedUser = {std::make_shared<User>(QStringLiteral("ann"))};
  // The same issue is passed in twice. Its active status lists it whatever the date, so the day
  // given below does not matter.
  const QList<ProjectIssues> fetched{{project, {issue, issue}}};
  EXPECT_EQ(issueIdsOf(todaysTasksIn(fetched, QStringLiteral("ann"), QDate(2026, 1, 1))), QStringList{"i1"});
}

TEST_F(TaskListProvidersTest, AFailedFetchIsTheListsError) {
  putProject("p1");
  signIn(kAnn);
  standin().injectStatus("GET", "/go-api/pm/projects/p1/issues", 403, R"({"error":"no"})", -1);
  watch(myTasksProvider);
  // This uses settled() because dataOf() would itself fail the test on an error value.
  EXPECT_TRUE(settled(myTasksProvider).hasError());
}

}  // namespace
