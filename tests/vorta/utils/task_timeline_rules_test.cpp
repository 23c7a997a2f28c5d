/*
 * Checks the rules that filter, sort, label and group tasks for the list and timeline views. Tasks
 * pair an issue with its project; helpers build them in memory, and the tests compare the ids that
 * come out, in order. The same sort expectations run through both the task path and the plain
 * issue path, so the two stay in step. Tests that turn moments into days fix a time zone first,
 * because a task's day is the local one.
 */
#include <gtest/gtest.h>

#include "tests/support/scoped_time_zone.h"
#include "vorta/utils/flow_filters.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/utils/task_groups.h"
#include "vorta/utils/timeline_labels.h"

using namespace vorta;
using brenk::DateTime;
using brenk::LineItem;
using brenk::ProcessingStatus;

namespace {

std::shared_ptr<brenk::User> flowPerson(const char* id) { return std::make_shared<brenk::User>(QString::fromLatin1(id)); }

// Each call makes its own project object, even for an id used before. Renaming the project of one
// task therefore leaves another task with the same project id unchanged, and a test has to rename
// both.
MyTask flowTask(const char* id, std::optional<QString> name, const char* project = "p1",
            std::optional<ProcessingStatus> status = ProcessingStatus::inProgress) {
  MyTask out;
  out.issue = std::make_shared<LineItem>(QString::fromLatin1(id));
  out.issue->name = std::move(name);
  out.issue->lineItemType = QStringLiteral("TASK");
  out.issue->status = status;
  out.project = std::make_shared<brenk::Assessment>(QString::fromLatin1(project));
  out.project->name = QStringLiteral("Project ") + QString::fromLatin1(project);
  return out;
}

QStringList flowIds(const MyTaskList& tasks) {
  QStringList out;
  for (const MyTask& t : tasks) out << t.issue->id;
  return out;
}

// The same reduction for bare issues, so a test can hold both kinds of list against one expected
// row of ids.
QStringList flowIds(const IssueRecords& issues) {
  QStringList out;
  for (const auto& i : issues) out << i->id;
  return out;
}

TEST(FlowFiltersTest, SearchStatusAndAssigneeTables) {
  MyTaskList tasks{flowTask("roof", QStringLiteral("Fix the roof"), "p1"), flowTask("paint", QStringLiteral("Paint walls"), "p2"),
                   flowTask("done", QStringLiteral("Old roof job"), "p2", ProcessingStatus::succeeded),
                   flowTask("none", std::nullopt, "p3", std::nullopt)};
  // These two tasks have project objects of their own, so the new name is set on each. The last
  // task is left without name, status and assignee, to show how missing values fare in each
  // filter.
  tasks[1].project->name = QStringLiteral("Harbour Cottage");
  tasks[2].project->name = QStringLiteral("Harbour Cottage");
  tasks[0].issue->assignedUser = {flowPerson("ann")};
  tasks[1].issue->assignedUser = {flowPerson("bob"), flowPerson("ann")};
  tasks[2].issue->assignedUser = {flowPerson("bob")};

  struct Case {
    const char* what;
    QString search;
    StatusSet statuses;
    QSet<QString> assignees;
    bool unassigned;
    QStringList expected;
  };
  // Different filters narrow each other, but the assignee ids and the unassigned flag widen each
  // other: bob together with unassigned keeps both of bob's tasks and the one with nobody. A task
  // with several assignees passes if one of them is chosen, so "paint" is found under ann as well
  // as bob.
  const std::vector<Case> cases{
      {"no filter", {}, {}, {}, false, {"roof", "paint", "done", "none"}},
      {"a name", QStringLiteral("  ROOF "), {}, {}, false, {"roof", "done"}},
      {"only the project's name", QStringLiteral("harbour"), {}, {}, false, {"paint", "done"}},
      {"statuses (a task without one fails)", {}, {ProcessingStatus::succeeded}, {}, false, {"done"}},
      {"an assignee", {}, {}, {QStringLiteral("ann")}, false, {"roof", "paint"}},
      {"unassigned alone", {}, {}, {}, true, {"none"}},
      {"unassigned with a user", {}, {}, {QStringLiteral("bob")}, true, {"paint", "done", "none"}},
  };
  for (const Case& c : cases) {
    TaskFilter filter;
    filter.search = c.search;
    filter.statuses = c.statuses;
    filter.assigneeIds = c.assignees;
    filter.includeUnassigned = c.unassigned;
    EXPECT_EQ(flowIds(applyFlowFilters(tasks, filter, SortOrder::defaultOrder)), c.expected) << c.what;
  }

  // The default status filter is the open statuses among the tasks; with every status closed it
  // filters nothing.
  const QList<ProcessingStatus> options = statusOptionsFrom(issuesOf(tasks), false);
  // The two inProgress tasks give one option, and the task without a status gives none.
  EXPECT_EQ(options, (QList<ProcessingStatus>{ProcessingStatus::inProgress, ProcessingStatus::succeeded}));
  TaskFilter open;
  // Only inProgress is open among the options, so the filter drops "done" for its closed status
  // and "none" for having no status.
  open.statuses = defaultStatusFilter(options);
  EXPECT_EQ(flowIds(applyFlowFilters(tasks, open, SortOrder::defaultOrder)), (QStringList{"roof", "paint"}));
  const MyTaskList closed{flowTask("a", QStringLiteral("A"), "p1", ProcessingStatus::cancelled),
                          flowTask("b", QStringLiteral("B"), "p1", ProcessingStatus::archived)};
  TaskFilter allClosed;
  allClosed.statuses = defaultStatusFilter(statusOptionsFrom(issuesOf(closed), false));
  // With every option closed the default set is empty, and an empty set lets everything through.
  // Otherwise a list of finished work would open with no rows.
  EXPECT_TRUE(allClosed.statuses.empty());
  EXPECT_EQ(flowIds(applyFlowFilters(closed, allClosed, SortOrder::defaultOrder)), (QStringList{"a", "b"}));
}

TEST(FlowFiltersTest, EachSortOrder) {
  MyTaskList tasks{flowTask("b", QStringLiteral("beta")), flowTask("a", QStringLiteral("Alpha")), flowTask("n", std::nullopt),
                   flowTask("g", QStringLiteral("gamma"))};
  // The third task gets no update time, which makes it the one that has to sink to the end when
  // sorting by date.
  tasks[0].issue->updatedAt = DateTime::fromParts(2026, 3, 1, 9, 0, 0, 0, 0, true);
  tasks[1].issue->updatedAt = DateTime::fromParts(2026, 3, 5, 9, 0, 0, 0, 0, true);
  tasks[3].issue->updatedAt = DateTime::fromParts(2026, 2, 1, 9, 0, 0, 0, 0, true);
  struct Case {
    SortOrder order;
    QStringList expected;
  };
  // A missing name sorts as the lowest, so it leads from A to Z and trails from Z to A. The
  // starredFirst order is expected to match Z to A exactly for these tasks.
  const Case cases[] = {
      {SortOrder::defaultOrder, {"b", "a", "n", "g"}},
      {SortOrder::nameAZ, {"n", "a", "b", "g"}},
      {SortOrder::nameZA, {"g", "b", "a", "n"}},
      {SortOrder::starredFirst, {"g", "b", "a", "n"}},
      // Newest update first, the undated task last (not the names from Z to A).
      {SortOrder::updatedAtNewest, {"a", "b", "g", "n"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flowIds(applyFlowFilters(tasks, {}, c.order)), c.expected) << static_cast<int>(c.order);
    // The sort works in place, so each round starts from a fresh list; sorting the previous result
    // could hide an order that depends on the input.
    IssueRecords issues = issuesOf(tasks);
    sortIssuesForList(issues, c.order);
    EXPECT_EQ(flowIds(issues), c.expected) << static_cast<int>(c.order);
  }
}

TEST(FilteredIssuesRulesTest, NoFilterHandsOnTheListItselfAndAnOrderIsAFilter) {
  const IssueRecords issues = issuesOf({flowTask("b", QStringLiteral("beta")), flowTask("a", QStringLiteral("Alpha"))});
  const IssueRecords same = filterIssuesForView(issues, {}, SortOrder::defaultOrder);
  // Qt lists share their storage until one is changed. Sharing here proves that the neutral filter
  // returned the list without copying or rebuilding it.
  EXPECT_TRUE(same.isSharedWith(issues));
  EXPECT_FALSE(anyIssueFilterActive({}, SortOrder::defaultOrder));
  // Sorting removes no issue, yet it counts as active, because the result no longer matches the
  // given list.
  EXPECT_TRUE(anyIssueFilterActive({}, SortOrder::nameAZ));
  EXPECT_EQ(flowIds(filterIssuesForView(issues, {}, SortOrder::nameAZ)), (QStringList{"a", "b"}));
  EXPECT_EQ(flowIds(issues), (QStringList{"b", "a"})) << "the given list keeps its order";
  // Only the issue's name is searched here.
  TaskFilter search;
  // The helper names each project "Project p1", so this search would match in applyFlowFilters,
  // which also looks at the project's name. Here it has to find nothing.
  search.search = QStringLiteral("project");
  EXPECT_TRUE(filterIssuesForView(issues, search, SortOrder::defaultOrder).isEmpty());
}

TEST(TimelineLabelsTest, DayLabelsCountCalendarDays) {
  const testsupport::ScopedTimeZone zone("Europe/Berlin");
  // The 29th has only 23 hours in Berlin, so from midnight on the 28th to midnight on the 30th is
  // 47 hours. Dividing that by 24 and cutting off would give 1 and label Monday "Tomorrow";
  // counting calendar days gives 2.
  const QDate today(2026, 3, 28);  // the clocks go forward in the night to the 29th
  struct Case {
    QDate day;
    const char* primary;
    const char* secondary;
  };
  const Case cases[] = {
      {QDate(2026, 3, 28), "Today", "Mar 28, 2026"},  {QDate(2026, 3, 29), "Tomorrow", "Mar 29, 2026"},
      {QDate(2026, 3, 27), "Yesterday", "Mar 27, 2026"}, {QDate(2026, 3, 30), "Monday", "Mar 30, 2026"},
      {QDate(2026, 5, 3), "Sunday", "May 3, 2026"},     {QDate(2025, 12, 31), "Wednesday", "Dec 31, 2025"},
  };
  for (const Case& c : cases) {
    // Beyond one day either way the first label is the weekday, for past and future alike. The
    // second always carries the full date, so a weekday weeks away is not ambiguous.
    EXPECT_EQ(formatGroupPrimary(c.day, today), QString::fromLatin1(c.primary));
    EXPECT_EQ(formatGroupSecondary(c.day), QString::fromLatin1(c.secondary));
  }
  EXPECT_EQ(shortDate(QDate(2026, 1, 9)), QStringLiteral("Jan 9"));
  EXPECT_EQ(taskCountLabel(1), QStringLiteral("1 task"));
  EXPECT_EQ(taskCountLabel(3), QStringLiteral("3 tasks"));
  // The type is compared without regard to case. An empty or missing type is not a container.
  for (const char* container : {"SPRINT", "epic", "Feature", "STORY"}) EXPECT_TRUE(isContainerType(QString::fromLatin1(container)));
  for (const char* plain : {"TASK", "BUG", ""}) EXPECT_FALSE(isContainerType(QString::fromLatin1(plain)));
  EXPECT_FALSE(isContainerType(std::nullopt));
}

TEST(TimelineLabelsTest, DateRangesByLocalDay) {
  const testsupport::ScopedTimeZone zone("America/New_York");  // UTC-5 in March before the change
  const DateTime start = DateTime::fromParts(2026, 3, 5, 10, 0, 0, 0, 0, true);
  const DateTime lateSameDay = DateTime::fromParts(2026, 3, 5, 23, 0, 0, 0, 0, true);   // 18:00 local
  const DateTime nextUtcDay = DateTime::fromParts(2026, 3, 6, 3, 0, 0, 0, 0, true);     // 22:00 on the 5th
  const DateTime due = DateTime::fromParts(2026, 3, 9, 15, 0, 0, 0, 0, true);
  // With neither date there is no label at all, not an empty string, so a caller can leave the
  // line out. One date alone is shown by itself, whichever end it is.
  EXPECT_EQ(formatDateRange(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(formatDateRange(start, std::nullopt), QStringLiteral("Mar 5"));
  EXPECT_EQ(formatDateRange(std::nullopt, due), QStringLiteral("Mar 9"));
  EXPECT_EQ(formatDateRange(start, lateSameDay), QStringLiteral("Mar 5"));
  // By UTC days this would read as a range from the 5th to the 6th. Both ends are compared as
  // local days, 05:00 and 22:00 on the 5th, so the label folds into one date.
  EXPECT_EQ(formatDateRange(start, nextUtcDay), QStringLiteral("Mar 5")) << "the same local day";
  EXPECT_EQ(formatDateRange(start, due), QString::fromUtf8("Mar 5 \u2192 Mar 9"));
}

TEST(TaskGroupsTest, TasksFileUnderTheirFirstLocalDayAndUndatedOnesLastByName) {
  const testsupport::ScopedTimeZone zone("Pacific/Auckland");  // UTC+13 in March
  MyTaskList tasks{flowTask("due-only", QStringLiteral("Due only")), flowTask("late-utc", QStringLiteral("Late UTC start")),
                   flowTask("beta", QStringLiteral("beta")), flowTask("span", QStringLiteral("Spans days")),
                   flowTask("alpha", QStringLiteral("Alpha")), flowTask("nameless", std::nullopt),
                   flowTask("same-day", QStringLiteral("Same day"))};
  // A final false makes the parts local time and a final true makes them UTC, so only the second
  // task needs converting to find its day.
  tasks[0].issue->timeEnd = DateTime::fromParts(2026, 3, 6, 12, 0, 0, 0, 0, false);
  // 20:00 UTC on the 5th is 09:00 on the 6th in Auckland.
  tasks[1].issue->timeStart = DateTime::fromParts(2026, 3, 5, 20, 0, 0, 0, 0, true);
  tasks[3].issue->timeStart = DateTime::fromParts(2026, 3, 2, 9, 0, 0, 0, 0, false);
  tasks[3].issue->timeEnd = DateTime::fromParts(2026, 3, 6, 9, 0, 0, 0, 0, false);
  tasks[6].issue->timeStart = DateTime::fromParts(2026, 3, 6, 8, 0, 0, 0, 0, false);
  tasks[6].issue->timeEnd = DateTime::fromParts(2026, 3, 6, 17, 0, 0, 0, 0, false);
  const QList<TaskGroup> groups = buildTaskGroups(tasks);
  // Stops the test here if the count is wrong, since the checks below index into the list.
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0].day, QDate(2026, 3, 2));
  EXPECT_EQ(flowIds(groups[0].tasks), QStringList{"span"}) << "a task that spans days shows on its first day only";
  EXPECT_EQ(groups[1].day, QDate(2026, 3, 6));
  // The times of day are noon, 09:00 and 08:00, so sorting by time would turn this order round.
  // Within a day the caller's order is kept.
  EXPECT_EQ(flowIds(groups[1].tasks), (QStringList{"due-only", "late-utc", "same-day"})) << "the given order within a day";
  // The group for undated tasks has no day and comes last. Unlike the dated groups it is sorted by
  // name, ignoring case, with the nameless task first.
  EXPECT_FALSE(groups[2].day);
  EXPECT_EQ(flowIds(groups[2].tasks), (QStringList{"nameless", "alpha", "beta"}));
  EXPECT_TRUE(buildTaskGroups({}).isEmpty());
}

}  // namespace
