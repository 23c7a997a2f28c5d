// The task lists over 10,000 generated issues (about 1,000 parents over three levels, 12
// statuses, 30 assignees): the hierarchical view's filters (a search, then the default status
// filter) and the tree's children map sorted by "Updated (newest first)", beside a plain
// std::sort of the same issues by "updatedAt" (counter ratio_to_plain_sort, the plain sort
// measured first in the same run); and the time from handing the issues to the Today's Tasks
// list view to its first offscreen paint at 1280 × 800. My Tasks' timeline over the same
// issues as 10,000 tasks of 20 projects (two in three dated): its flow filters (a search over
// issue and project names, the default status filter), the name sort and the day groups, each
// also as a ratio to the plain sort.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>

#include "brenk_common/providers/provider_container.h"
#include "vorta/utils/flow_filters.h"
#include "vorta/utils/issue_tree.h"
#include "vorta/utils/task_groups.h"
#include "vorta/utils/postpone.h"
#include "vorta/utils/task_filters.h"
#include "vorta/widgets/hierarchical_issue_view.h"

namespace {

using brenk::LineItem;
using brenk::ProcessingStatus;
using namespace vorta;

// Also the modulus of the name numbers in generated(); a new value must share no factor with 7919
// or names will repeat.
constexpr int kIssues = 10000;

// Built on the first call and shared from then on. The values come from multiplications and
// remainders, not from a random source, so each run gets identical data. Measured code must leave
// the issues unchanged, or later benchmarks would see other input.
const IssueRecords& generated() {
  static const IssueRecords issues = [] {
    const ProcessingStatus statuses[] = {
        ProcessingStatus::notStarted, ProcessingStatus::queued,      ProcessingStatus::inProgress,
        ProcessingStatus::succeeded,  ProcessingStatus::errored,     ProcessingStatus::cancelled,
        ProcessingStatus::draft,      ProcessingStatus::archived,    ProcessingStatus::approved,
        ProcessingStatus::underReview, ProcessingStatus::todayActive, ProcessingStatus::backlog};
    QList<std::shared_ptr<brenk::User>> people;
    for (int u = 0; u < 30; ++u) {
      auto user = std::make_shared<brenk::User>(QStringLiteral("user-%1").arg(u));
      user->firstName = QStringLiteral("First%1").arg(u);
      user->lastName = QStringLiteral("Last%1").arg(u);
      people << user;
    }
    IssueRecords out;
    out.reserve(kIssues);
    const auto base = brenk::DateTime::fromParts(2031, 1, 1);
    auto make = [&](int i, const char* type, const QString& parent) {
      auto issue = std::make_shared<LineItem>(QStringLiteral("issue-%1").arg(i));
      // 7919 shares no factor with 10,000, so the numbers are a permutation of 0 to 9,999: issue 1
      // gets 7919, issue 2 gets 15838 % 10000 = 5838. Each name contains "roof", the word the
      // searches below use.
      issue->name = QStringLiteral("Generated issue %1 for the roof and gutter work").arg((i * 7919) % kIssues);
      issue->lineItemType = QString::fromLatin1(type);
      // 31 leaves 7 when divided by 12, and 7 shares no factor with 12, so 12 issues in a row
      // cover the 12 statuses; issue 1 takes index 7, archived.
      issue->status = statuses[(i * 31) % 12];
      issue->assignedUser = {people[(i * 17) % 30]};
      // Spreads the times over 9,000,000 seconds, about 104 days, without ties and out of index
      // order: issue 100 gets 10,472,900 % 9,000,000 = 1,472,900 seconds after the base.
      issue->updatedAt = base.addSeconds((static_cast<qint64>(i) * 104729) % 9000000);
      issue->orderKey = (i % 50) * 1000;
      // The link is a separate LineItem made from the parent's id alone, not the generated parent
      // object.
      if (!parent.isEmpty()) issue->parentLineItem = std::make_shared<LineItem>(parent);
      out.append(issue);
      return issue->id;
    };
    int next = 0;
    // 100 epics, 300 stories under them, 600 tasks with children: 1,000 parents over three levels.
    QStringList epics, stories, parents;
    // Levels are made from the top down because each needs the ids of the one above. Ids 0 to 99
    // are epics, 100 to 399 stories (3 per epic), 400 to 999 tasks (2 per story), and the
    // remaining 9,000 leaves fall 15 to each of the 600 tasks.
    for (int e = 0; e < 100; ++e) epics << make(next++, "EPIC", {});
    for (int s = 0; s < 300; ++s) stories << make(next++, "STORY", epics[s % 100]);
    for (int t = 0; t < 600; ++t) parents << make(next++, "TASK", stories[t % 300]);
    while (next < kIssues) make(next, "TASK", parents[next % 600]), ++next;
    return out;
  }();
  return issues;
}

// Average of the latest plain sort in nanoseconds, written by BM_PlainSortByUpdatedAt and read by
// the benchmarks after it. It stays 0 when a filter leaves that benchmark out, and the ratio is
// then omitted. Benchmarks run in registration order, so the plain sort must be registered first.
double plainSortNs = 0;

void BM_PlainSortByUpdatedAt(benchmark::State& state) {
  const IssueRecords& issues = generated();
  QElapsedTimer timer;
  qint64 total = 0;
  for (auto _ : state) {
    IssueRecords copy = issues;
    timer.start();
    // Dereferences updatedAt unchecked, which relies on generated() setting it on each issue.
    std::sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) { return *a->updatedAt > *b->updatedAt; });
    total += timer.nsecsElapsed();
    benchmark::DoNotOptimize(copy.data());
  }
  plainSortNs = static_cast<double>(total) / state.iterations();
  state.counters["plain_sort_ms"] = plainSortNs / 1e6;
}
BENCHMARK(BM_PlainSortByUpdatedAt)->Unit(benchmark::kMillisecond);

void BM_FiltersAndChildrenMap(benchmark::State& state) {
  const IssueRecords& issues = generated();
  QElapsedTimer timer;
  qint64 total = 0;
  std::size_t shown = 0;
  for (auto _ : state) {
    timer.start();
    TaskFilter search;
    search.search = QStringLiteral("roof");
    // Search and status filter each start from the full list; the search result is only counted
    // and does not feed the map.
    const IssueRecords found = applyTaskFilters(issues, search, false);
    TaskFilter open;
    open.statuses = defaultStatusFilter(statusOptionsFrom(issues, false));
    const IssueRecords filtered = applyTaskFilters(issues, open, false);
    const IssueChildrenMap map = IssueChildrenMap::build(filtered, SortOrder::updatedAtNewest, {});
    total += timer.nsecsElapsed();
    shown = found.size() + map.topLevel().size();
    benchmark::DoNotOptimize(shown);
  }
  const double ns = static_cast<double>(total) / state.iterations();
  state.counters["filters_and_map_ms"] = ns / 1e6;
  if (plainSortNs > 0) state.counters["ratio_to_plain_sort"] = ns / plainSortNs;
}
BENCHMARK(BM_FiltersAndChildrenMap)->Unit(benchmark::kMillisecond);

const MyTaskList& generatedTasks() {
  static const MyTaskList tasks = [] {
    QList<std::shared_ptr<brenk::Assessment>> projects;
    for (int p = 0; p < 20; ++p) {
      auto project = std::make_shared<brenk::Assessment>(QStringLiteral("project-%1").arg(p));
      project->name = p % 5 == 0 ? QStringLiteral("Roof works %1").arg(p) : QStringLiteral("Kitchen refit %1").arg(p);
      projects << project;
    }
    MyTaskList out;
    out.reserve(kIssues);
    const auto base = brenk::DateTime::fromParts(2031, 3, 1, 0, 0, 0, 0, 0, true);
    int i = 0;
    for (const auto& issue : generated()) {
      // A copy, because setting timeStart on the shared issue would change the data of the other
      // benchmarks.
      auto copy = std::make_shared<LineItem>(*issue);
      // Remainders 0 and 1 get a start, 6,667 tasks in all, within 120 days of the base: task 3000
      // gets 21,381,000 % 10,368,000 = 645,000 seconds, a little over 7 days.
      if (i % 3 != 2) copy->timeStart = base.addSeconds((static_cast<qint64>(i) * 7127) % (120 * 86400));
      out.append(MyTask{copy, projects[i % 20]});
      ++i;
    }
    return out;
  }();
  return tasks;
}

// Times `work` per iteration and reports it in ms and as a ratio to the plain sort.
template <typename Work>
void timeAgainstPlainSort(benchmark::State& state, const char* counter, Work work) {
  QElapsedTimer timer;
  qint64 total = 0;
  for (auto _ : state) {
    timer.start();
    // Whatever `work` prepares counts as well, such as the list copy in the name sort.
    work();
    total += timer.nsecsElapsed();
  }
  const double ns = static_cast<double>(total) / state.iterations();
  state.counters[counter] = ns / 1e6;
  if (plainSortNs > 0) state.counters["ratio_to_plain_sort"] = ns / plainSortNs;
}

void BM_MyTasksFlowFilters(benchmark::State& state) {
  const MyTaskList& tasks = generatedTasks();
  timeAgainstPlainSort(state, "flow_filters_ms", [&] {
    TaskFilter filter;
    filter.search = QStringLiteral("roof");
    filter.statuses = defaultStatusFilter(statusOptionsFrom(issuesOf(tasks), false));
    const MyTaskList kept = applyFlowFilters(tasks, filter, SortOrder::defaultOrder);
    benchmark::DoNotOptimize(kept.size());
  });
}
BENCHMARK(BM_MyTasksFlowFilters)->Unit(benchmark::kMillisecond);

void BM_MyTasksNameSort(benchmark::State& state) {
  const MyTaskList& tasks = generatedTasks();
  timeAgainstPlainSort(state, "name_sort_ms", [&] {
    MyTaskList copy = tasks;
    sortTasksForList(copy, SortOrder::nameAZ);
    benchmark::DoNotOptimize(copy.data());
  });
}
BENCHMARK(BM_MyTasksNameSort)->Unit(benchmark::kMillisecond);

void BM_MyTasksDayGroups(benchmark::State& state) {
  const MyTaskList& tasks = generatedTasks();
  timeAgainstPlainSort(state, "day_groups_ms", [&] {
    const QList<TaskGroup> groups = buildTaskGroups(tasks);
    benchmark::DoNotOptimize(groups.size());
  });
}
BENCHMARK(BM_MyTasksDayGroups)->Unit(benchmark::kMillisecond);

void BM_TodaysTasksFirstPaint(benchmark::State& state) {
  // Declared before the loop so that it outlives each view that gets its address.
  brenk::ProviderContainer container;
  const IssueRecords& issues = generated();
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  QElapsedTimer timer;
  qint64 total = 0;
  for (auto _ : state) {
    timer.start();
    HierarchicalIssueView::Inputs inputs;
    inputs.issues = issues;
    inputs.projectIdOf = [](const LineItem&) { return QStringLiteral("p1"); };
    inputs.defaultComparator = [](const LineItem& a, const LineItem& b) { return compareTodaysTasks(a, b); };
    HierarchicalIssueView view(TaskViewEnv{&container, {}}, inputs);
    view.resize(1280, 800);
    view.render(&frame);
    // Read before the view goes out of scope, so its destruction is not counted.
    total += timer.nsecsElapsed();
  }
  state.counters["first_paint_ms"] = static_cast<double>(total) / state.iterations() / 1e6;
}
BENCHMARK(BM_TodaysTasksFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
