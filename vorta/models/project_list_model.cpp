/*
 * Presents a list of shared projects as the flat rows of a Qt item model. The whole list is
 * replaced inside a model reset, and data() reads rows through projectAt, which holds the bounds
 * check.
 */
#include "vorta/models/project_list_model.h"

namespace vorta {

void ProjectListModel::setProjects(QList<std::shared_ptr<brenk::Assessment>> projects) {
  beginResetModel();
  projects_ = std::move(projects);
  endResetModel();
}

std::shared_ptr<brenk::Assessment> ProjectListModel::projectAt(const QModelIndex& index) const {
  if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= projects_.size()) return nullptr;
  return projects_.at(index.row());
}

int ProjectListModel::rowOf(const QString& projectId) const {
  for (int row = 0; row < projects_.size(); ++row) {
    // Null entries are passed over but still count as rows; with duplicate ids the first row wins.
    if (projects_.at(row) && projects_.at(row)->id == projectId) return row;
  }
  return -1;
}

int ProjectListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(projects_.size());
}

QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
  const std::shared_ptr<brenk::Assessment> project = projectAt(index);
  // Covers both an index outside the list and a null entry within it.
  if (!project) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return project->name.value_or(QStringLiteral("Unnamed Project"));
    case ProjectIdRole:
      return project->id;
    default:
      return {};
  }
}

}  // namespace vorta
