/*
 * Builds two views of one user's issues across all projects. Both take the same path: find the
 * user and the project list, fetch the issues project by project, then filter and order them in
 * plain functions that send nothing. A build watches the user and the projects, while a refresh
 * only reads them. With no user or no projects the result is an empty list, and no issues are
 * requested.
 */
#include "vorta/providers/task_list_providers.h"

#include <QSet>
#include <algorithm>

#include "brenk_common/utils/clock.h"
#include "vorta/providers/module_session.h"
#include "vorta/services/issue_api.h"

using namespace brenk;

namespace vorta {

namespace {

// Null entries among the assignees are skipped, and an issue without assignees matches nobody.
bool assignedTo(const LineItem& issue, const QString& userId) {
  return std::any_of(issue.assignedUser.begin(), issue.assignedUser.end(),
                     [&](const std::shared_ptr<User>& user) { return user && user->id == userId; });
}

// Reads each row's issue unchecked, so every row must hold one. Rows with equal or no due dates
// keep their fetched order. Example: due on the 9th, none, the 4th becomes the 4th, the 9th, none.
void sortByDueDate(MyTaskList& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const MyTask& a, const MyTask& b) {
    const bool aDue = a.issue->timeEnd.has_value();
    const bool bDue = b.issue->timeEnd.has_value();
    if (aDue != bDue) return aDue;
    return aDue && *a.issue->timeEnd < *b.issue->timeEnd;
  });
}

// The calendar date of a stored value in the zone it is held in.
QDate heldDate(const DateTime& value) { return value.toQDateTime().date(); }

// Steps shared by both lists: the user and the project list (watched by a build, read by a
// refresh), then one fetch per project. None when there is nobody or nothing to fetch.
struct Fetched {
  QString userId;
  QList<ProjectIssues> issues;
};
QCoro::Task<std::optional<Fetched>> fetchForUser(Ref& ref, bool watching) {
  const std::shared_ptr<User> user = watching ? watchedUser(ref) : signedInUser(ref);
  // Returns before the project list is touched, so a watching build without a user depends on the
  // user alone.
  if (!user) co_return std::nullopt;
  const QString userId = user->id;
  ProjectList projects;
  if (watching) {
    projects = co_await ref.watchFuture(projectProvider);
  } else {
    projects = co_await ref.readFuture(projectProvider);
  }
  // An empty project list also ends here, before a client is requested.
  if (projects.isEmpty()) co_return std::nullopt;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
  QCoro::Task<QList<ProjectIssues>> fetching = fetchProjectIssues(http, projects);
  const QList<ProjectIssues> issues = co_await std::move(fetching);
  Fetched fetched;
  fetched.userId = userId;
  fetched.issues = issues;
  co_return std::optional<Fetched>(std::move(fetched));
}

}  // namespace

// Takes the client and the list by value, so the coroutine holds its own copies across its
// suspensions.
QCoro::Task<QList<ProjectIssues>> fetchProjectIssues(std::shared_ptr<HttpClientWrapper> http, ProjectList projects) {
  const IssueApi api(http);
  QList<ProjectIssues> out;
  for (const std::shared_ptr<Assessment>& project : projects) {
    if (!project) continue;
    // Awaited inside the loop, so the requests never overlap. A failure leaves the coroutine and
    // drops the issues gathered so far.
    const QList<LineItem> issues = co_await api.listProjectIssues(project->id);
    ProjectIssues entry{project, {}};
    for (const LineItem& issue : issues) entry.issues.push_back(std::make_shared<LineItem>(issue));
    // A project without issues still gets its entry, with an empty list.
    out.push_back(std::move(entry));
  }
  co_return QList<ProjectIssues>(out);
}

MyTaskList assignedTasksIn(const QList<ProjectIssues>& fetched, const QString& userId,
                           const std::optional<QList<ProcessingStatus>>& statuses) {
  // An empty status list filters nothing, just like none given.
  const bool filtered = statuses && !statuses->isEmpty();
  MyTaskList rows;
  for (const ProjectIssues& project : fetched) {
    for (const std::shared_ptr<LineItem>& issue : project.issues) {
      if (!assignedTo(*issue, userId)) continue;
      // With a filter, an issue without a status is left out; without one it stays.
      if (filtered && (!issue->status || !statuses->contains(*issue->status))) continue;
      rows.push_back(MyTask{issue, project.project});
    }
  }
  // Sorted once after all projects are gathered, so rows of different projects mix by due date.
  sortByDueDate(rows);
  return rows;
}

QCoro::Task<MyTaskList> fetchAssignedTasks(std::shared_ptr<HttpClientWrapper> http, ProjectList projects,
                                           QString userId, std::optional<QList<ProcessingStatus>> statuses) {
  QCoro::Task<QList<ProjectIssues>> fetching = fetchProjectIssues(http, projects);
  const QList<ProjectIssues> fetched = co_await std::move(fetching);
  co_return assignedTasksIn(fetched, userId, statuses);
}

MyTaskList todaysTasksIn(const QList<ProjectIssues>& fetched, const QString& userId, QDate today) {
  const MyTaskList active = assignedTasksIn(fetched, userId, QList<ProcessingStatus>{ProcessingStatus::todayActive});
  const MyTaskList running = assignedTasksIn(fetched, userId, QList<ProcessingStatus>{ProcessingStatus::inProgress});
  MyTaskList rows;
  QSet<QString> listed;
  // Compares ids, not pointers, so two separately fetched records of one issue give one row. The
  // active rows are added first and therefore win.
  const auto add = [&](const MyTask& row) {
    if (listed.contains(row.issue->id)) return;
    listed.insert(row.issue->id);
    rows.push_back(row);
  };
  for (const MyTask& row : active) add(row);
  for (const MyTask& row : running) {
    const LineItem& issue = *row.issue;
    // A running issue needs both dates to count; the active rows above are taken without looking
    // at dates.
    if (!issue.timeStart || !issue.timeEnd) continue;
    // Both ends are included: from the 3rd to the 5th counts on the 3rd, 4th and 5th, but not on
    // the 2nd or 6th.
    if (heldDate(*issue.timeStart) > today || heldDate(*issue.timeEnd) < today) continue;
    add(row);
  }
  return rows;
}

namespace {

QCoro::Task<MyTaskList> myTasks(Ref& ref, bool watching) {
  QCoro::Task<std::optional<Fetched>> fetching = fetchForUser(ref, watching);
  const std::optional<Fetched> fetched = co_await std::move(fetching);
  if (!fetched) co_return MyTaskList();
  co_return assignedTasksIn(fetched->issues, fetched->userId);
}

QCoro::Task<MyTaskList> todaysTasks(Ref& ref, bool watching) {
  // Taken before the fetch, so a load that runs past midnight still answers for the day it began.
  const QDate today = Clock::global().now().toLocal().toQDateTime().date();
  QCoro::Task<std::optional<Fetched>> fetching = fetchForUser(ref, watching);
  const std::optional<Fetched> fetched = co_await std::move(fetching);
  if (!fetched) co_return MyTaskList();
  co_return todaysTasksIn(fetched->issues, fetched->userId, today);
}

}  // namespace

QCoro::Task<MyTaskList> MyTasksNotifier::build(Ref& ref) { return myTasks(ref, true); }

QCoro::Task<> MyTasksNotifier::refresh() {
  Ref& session = ref();
  // Passes false so that the reload reads the user and the projects without adding dependencies.
  return reloadWith([&session] { return myTasks(session, false); });
}

QCoro::Task<MyTaskList> TodaysTasksNotifier::build(Ref& ref) { return todaysTasks(ref, true); }

QCoro::Task<> TodaysTasksNotifier::refresh() {
  Ref& session = ref();
  return reloadWith([&session] { return todaysTasks(session, false); });
}

const ControllerProvider<MyTasksNotifier> myTasksProvider(
    QStringLiteral("myTasksProvider"), [] { return std::make_unique<MyTasksNotifier>(); }, Lifetime::KeepAlive);
const ControllerProvider<TodaysTasksNotifier> todaysTasksProvider(
    QStringLiteral("todaysTasksProvider"), [] { return std::make_unique<TodaysTasksNotifier>(); },
    Lifetime::KeepAlive);

void invalidateTaskLists(ProviderContainer& container) {
  container.invalidate(myTasksProvider);
  container.invalidate(todaysTasksProvider);
}

}  // namespace vorta
