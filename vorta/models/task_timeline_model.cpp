/*
 * Flattens day groups of tasks into one list of header and task rows and answers the item-model
 * queries on them. setTasks rebuilds the groups, the rows and the issue-to-row index together
 * inside one model reset, so they always describe the same tasks. Header labels are not stored:
 * data() computes them from the row's group index and the date given to setTasks.
 */
#include "vorta/models/task_timeline_model.h"

#include "vorta/utils/timeline_labels.h"

namespace vorta {

TaskTimelineModel::TaskTimelineModel(QObject* parent) : QAbstractListModel(parent) {}

void TaskTimelineModel::setTasks(const MyTaskList& tasks, const QDate& today) {
  beginResetModel();
  today_ = today;
  groups_ = buildTaskGroups(tasks);
  rows_.clear();
  rowById_.clear();
  // One header per group plus its tasks: two groups with 2 and 3 tasks need 2 + 5 = 7 rows.
  qsizetype count = groups_.size();
  for (const TaskGroup& group : groups_) count += group.tasks.size();
  rows_.reserve(count);
  rowById_.reserve(count);
  for (int g = 0; g < groups_.size(); ++g) {
    rows_.append(TaskTimelineRow{TaskTimelineRow::Kind::header, g, {}, false});
    const MyTaskList& dayTasks = groups_[g].tasks;
    for (int t = 0; t < dayTasks.size(); ++t) {
      // Must run before the append, while the size still equals the index the task row is about to
      // get. With groups of 2 and 3 tasks, the second group's header is row 3 and its first task
      // row 4.
      rowById_.insert(dayTasks[t].issue->id, static_cast<int>(rows_.size()));
      rows_.append(TaskTimelineRow{TaskTimelineRow::Kind::task, g, dayTasks[t], t == dayTasks.size() - 1});
    }
  }
  endResetModel();
}

QString TaskTimelineModel::primaryLabel(int group) const {
  if (group < 0 || group >= groups_.size()) return {};
  const auto& day = groups_[group].day;
  // The date is the one from the last setTasks call, so after midnight the labels stay as they
  // were until the tasks are set again.
  return day ? formatGroupPrimary(*day, today_) : QStringLiteral("Unscheduled");
}

std::optional<QString> TaskTimelineModel::secondaryLabel(int group) const {
  if (group < 0 || group >= groups_.size() || !groups_[group].day) return std::nullopt;
  return formatGroupSecondary(*groups_[group].day);
}

QString TaskTimelineModel::countLabel(int group) const {
  if (group < 0 || group >= groups_.size()) return {};
  return taskCountLabel(static_cast<int>(groups_[group].tasks.size()));
}

bool TaskTimelineModel::isToday(int group) const {
  // A group without a day compares unequal to any date, so the unscheduled group is never today.
  return group >= 0 && group < groups_.size() && groups_[group].day == today_;
}

int TaskTimelineModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent has none to report.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TaskTimelineModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const TaskTimelineRow& row = rows_[index.row()];
  const bool header = row.kind == TaskTimelineRow::Kind::header;
  switch (role) {
    case Qt::DisplayRole:
      if (header) return primaryLabel(row.group);
      return row.task.issue->name.value_or(QString());
    case KindRole:
      return header ? QStringLiteral("header") : QStringLiteral("task");
    case GroupRole:
      return row.group;
    case IssueIdRole:
      return header ? QVariant() : QVariant(row.task.issue->id);
    case ProjectIdRole:
      return header || !row.task.project ? QVariant() : QVariant(row.task.project->id);
    case PrimaryLabelRole:
      return header ? QVariant(primaryLabel(row.group)) : QVariant();
    case SecondaryLabelRole: {
      if (!header) return {};
      const std::optional<QString> label = secondaryLabel(row.group);
      // An absent label becomes an invalid QVariant, not an empty string.
      return label ? QVariant(*label) : QVariant();
    }
    case CountLabelRole:
      return header ? QVariant(countLabel(row.group)) : QVariant();
    case IsTodayRole:
      return header ? QVariant(isToday(row.group)) : QVariant();
    default:
      return {};
  }
}

QHash<int, QByteArray> TaskTimelineModel::roleNames() const {
  // Starts from the base class's names so that the standard roles stay reachable by name.
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names.insert(KindRole, "kind");
  names.insert(GroupRole, "group");
  names.insert(IssueIdRole, "issueId");
  names.insert(ProjectIdRole, "projectId");
  names.insert(PrimaryLabelRole, "primaryLabel");
  names.insert(SecondaryLabelRole, "secondaryLabel");
  names.insert(CountLabelRole, "countLabel");
  names.insert(IsTodayRole, "isToday");
  return names;
}

}  // namespace vorta
