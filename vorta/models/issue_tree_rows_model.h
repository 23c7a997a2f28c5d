#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include "vorta/utils/issue_tree.h"

namespace vorta {

// The issue tree's rows as a list model: the children map of the given issues (rebuilt only
// when the list object, the order or the comparator changes) and the rows of the expanded
// issues. The first map expands every parent; later maps keep the expansion as it is.
class IssueTreeRowsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    IssueRole = Qt::UserRole + 1,  // std::shared_ptr<brenk::LineItem>
    IdRole,
    DepthRole,
    HasChildrenRole,
    ExpandedRole,
    CardRole,
  };

  explicit IssueTreeRowsModel(QObject* parent = nullptr);

  // Returns true when the map was built again.
  bool setIssues(const IssueRecords& issues, SortOrder order, const IssueComparator& comparator,
                 const void* comparatorIdentity = nullptr);
  const IssueChildrenMap& childrenMap() const { return map_; }
  const QList<IssueTreeRow>& rows() const { return rows_; }
  const IssueRecords& issues() const { return issues_; }
  int rowOf(const QString& id) const;
  int cardCount() const { return cards_; }

  bool isExpanded(const QString& id) const { return expanded_.contains(id); }
  void setExpanded(const QString& id, bool expanded);
  void toggleExpanded(const QString& id) { setExpanded(id, !isExpanded(id)); }
  void expandAll();
  void collapseAll();
  const QSet<QString>& expandedIds() const { return expanded_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  void relayoutRows();

  IssueRecords issues_;
  bool hasIssues_ = false;
  SortOrder order_ = SortOrder::updatedAtNewest;
  const void* comparatorIdentity_ = nullptr;
  bool hadComparator_ = false;
  IssueComparator comparator_;
  IssueChildrenMap map_;
  QSet<QString> expanded_;
  bool expansionSet_ = false;
  QList<IssueTreeRow> rows_;
  QHash<QString, int> rowById_;
  int cards_ = 0;
};

}  // namespace vorta
