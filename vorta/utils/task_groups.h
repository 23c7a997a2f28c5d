#pragma once

#include <QDate>
#include <QList>
#include <optional>

#include "vorta/models/my_task.h"

namespace vorta {

// One card of the task timeline: a local calendar day and its tasks, or the unscheduled tasks
// (no day).
struct TaskGroup {
  std::optional<QDate> day;
  MyTaskList tasks;
};

// The timeline's groups: each task under the local day of its start date, else of its due date
// (once, on its first day), the days ascending and each day's tasks in the given order; then
// the tasks without dates by lower-cased name ("" for none, by character code) in a last group.
QList<TaskGroup> buildTaskGroups(const MyTaskList& tasks);

}  // namespace vorta
