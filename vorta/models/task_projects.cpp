/*
 * Indexes a task list by issue id, so that a project id can be looked up for a bare issue.
 */
#include "vorta/models/task_projects.h"

#include <QSet>

namespace vorta {

TaskProjects::TaskProjects(const MyTaskList& tasks) {
  projectOf_.reserve(tasks.size());
  for (const MyTask& task : tasks) {
    // A row without a project stores an empty id, which of() returns instead of the fallback. For
    // a repeated issue the later row wins.
    if (task.issue) projectOf_.insert(task.issue->id, task.project ? task.project->id : QString());
  }
  if (!tasks.isEmpty() && tasks.first().project) fallback_ = tasks.first().project->id;
}

QStringList TaskProjects::distinctOf(const IssueRecords& issues) const {
  QStringList out;
  QSet<QString> seen;
  for (const auto& issue : issues) {
    if (!issue) continue;
    const auto it = projectOf_.constFind(issue->id);
    if (it == projectOf_.constEnd() || it->isEmpty() || seen.contains(*it)) continue;
    seen.insert(*it);
    out.append(*it);
  }
  return out;
}

}  // namespace vorta
