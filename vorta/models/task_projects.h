#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "vorta/models/my_task.h"
#include "vorta/utils/task_filters.h"

namespace vorta {

// Which project each row's issue was fetched from, for the views that are given only the
// issues of a task list: an issue the rows do not hold belongs to the first row's project.
class TaskProjects {
 public:
  TaskProjects() = default;
  explicit TaskProjects(const MyTaskList& tasks);

  QString of(const QString& issueId) const { return projectOf_.value(issueId, fallback_); }
  // The projects of the issues the rows hold, each once, in the order first met; issues the
  // rows do not hold, or that came without a project, are left out.
  QStringList distinctOf(const IssueRecords& issues) const;

 private:
  QHash<QString, QString> projectOf_;
  QString fallback_;
};

}  // namespace vorta
