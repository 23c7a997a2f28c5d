#pragma once

#include <QAbstractListModel>
#include <QList>
#include <memory>

#include "brenk_common/models/assessment.h"

namespace vorta {

// The filtered projects of the list screen as rows of an item model, so the list and the grid
// paint only the cards in view.
class ProjectListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { ProjectIdRole = Qt::UserRole + 1 };

  explicit ProjectListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // Replaces every row.
  void setProjects(QList<std::shared_ptr<brenk::Assessment>> projects);
  const QList<std::shared_ptr<brenk::Assessment>>& projects() const { return projects_; }
  std::shared_ptr<brenk::Assessment> projectAt(const QModelIndex& index) const;
  // The row of the project with the id, or -1.
  int rowOf(const QString& projectId) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QList<std::shared_ptr<brenk::Assessment>> projects_;
};

}  // namespace vorta
