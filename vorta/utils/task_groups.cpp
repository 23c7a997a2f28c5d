/*
 * Sorts tasks into one group per local day, followed by a group for those without dates. Tasks are
 * first collected by day, then the days are turned into groups in ascending order.
 */
#include "vorta/utils/task_groups.h"

#include <algorithm>
#include <map>

#include "vorta/utils/date_labels.h"

namespace vorta {

QList<TaskGroup> buildTaskGroups(const MyTaskList& tasks) {
  // The map's ordered keys put the days in ascending order without a separate sort.
  std::map<qint64, MyTaskList> byDay;  // Julian day → tasks
  MyTaskList unscheduled;
  for (const MyTask& task : tasks) {
    if (!task.issue) continue;
    // A task from 3 to 7 March is listed under 3 March only.
    const auto& when = task.issue->timeStart ? task.issue->timeStart : task.issue->timeEnd;
    if (!when) {
      unscheduled.append(task);
      continue;
    }
    byDay[localDateOf(*when).toJulianDay()].append(task);
  }
  QList<TaskGroup> groups;
  groups.reserve(static_cast<qsizetype>(byDay.size()) + 1);
  for (auto& [julian, dayTasks] : byDay) groups.append(TaskGroup{QDate::fromJulianDay(julian), std::move(dayTasks)});
  if (!unscheduled.isEmpty()) {
    // Pairs each lower-cased name with its index, so names are converted once and not at every
    // comparison.
    std::vector<std::pair<QString, int>> keyed;
    keyed.reserve(unscheduled.size());
    for (int i = 0; i < unscheduled.size(); ++i) {
      keyed.emplace_back(unscheduled[i].issue->name.value_or(QString()).toLower(), i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    MyTaskList sorted;
    sorted.reserve(unscheduled.size());
    for (const auto& entry : keyed) sorted.append(unscheduled[entry.second]);
    groups.append(TaskGroup{std::nullopt, std::move(sorted)});
  }
  return groups;
}

}  // namespace vorta
