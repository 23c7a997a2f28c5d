#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "vorta/models/my_task.h"
#include "vorta/utils/task_groups.h"

namespace vorta {

// One row of the task timeline: a day card's header or one of its tasks.
struct TaskTimelineRow {
  enum class Kind { header, task };
  Kind kind = Kind::header;
  int group = 0;
  MyTask task;               // task rows
  bool lastInGroup = false;  // task rows
};

// The task timeline as a list model: the day groups of the given tasks (buildTaskGroups) with
// their labels against `today`, each group a header row followed by its task rows.
class TaskTimelineModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // "header" or "task"
    GroupRole,
    IssueIdRole,
    ProjectIdRole,
    PrimaryLabelRole,    // header rows
    SecondaryLabelRole,  // header rows of a day; none for "Unscheduled"
    CountLabelRole,      // header rows
    IsTodayRole,         // header rows
  };

  explicit TaskTimelineModel(QObject* parent = nullptr);

  void setTasks(const MyTaskList& tasks, const QDate& today);
  const QList<TaskGroup>& groups() const { return groups_; }
  const QList<TaskTimelineRow>& rows() const { return rows_; }
  const QDate& today() const { return today_; }

  // "Unscheduled" for the group without a day, else the day's label against today.
  QString primaryLabel(int group) const;
  // "Mar 5, 2026" for a day; none for the unscheduled group.
  std::optional<QString> secondaryLabel(int group) const;
  QString countLabel(int group) const;
  bool isToday(int group) const;
  // The row of an issue's card, -1 when it is not shown.
  int rowOf(const QString& issueId) const { return rowById_.value(issueId, -1); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QList<TaskGroup> groups_;
  QList<TaskTimelineRow> rows_;
  QHash<QString, int> rowById_;
  QDate today_;
};

}  // namespace vorta
