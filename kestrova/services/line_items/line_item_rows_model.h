#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include "kestrova/services/line_items/line_item_tree.h"

namespace kestrova::lineitems {

// One shown row of the editor: an item of the tree, or one of an item's dependencies listed
// under it.
struct LineItemRow {
  LineItemPtr item;
  int depth = 0;
  bool dependency = false;
  QString ownerId;  // the item a dependency row belongs to
  bool hasChildren = false;
  bool expanded = false;
};

struct LineItemRowFilter {
  bool warningsOnly = false;
  QString search;  // lower-cased; matched against name, description, material name and id
  bool isActive() const { return warningsOnly || !search.isEmpty(); }
};

// The rows shown for the tree: children of expanded items, dependency rows of items whose
// dependency list is open. With a filter only matching items and their ancestors show, and the
// ancestors of matches open by themselves. Linear in the number of items.
QList<LineItemRow> flattenLineItemRows(const LineItemTree& tree, const QSet<QString>& expandedIds,
                                       const QSet<QString>& expandedDependencyIds, const LineItemRowFilter& filter);

// The editor's shown rows as a list model fed from the scope's records. Expansion survives
// reloads; the initial expansion (parents holding parents) runs once, when the scope is first
// non-empty.
class LineItemRowsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    ItemRole = Qt::UserRole + 1,  // std::shared_ptr<brenk::LineItem>
    IdRole,
    DepthRole,
    IsGroupRole,
    HasChildrenRole,
    ExpandedRole,
    DependencyRole,
  };

  explicit LineItemRowsModel(QObject* parent = nullptr);

  void setItems(const QList<LineItemPtr>& allItems);
  const LineItemTree& tree() const { return tree_; }
  const QList<LineItemRow>& rows() const { return rows_; }
  // The row showing the item itself (not a dependency row), or -1.
  int rowOf(const QString& id) const;

  bool isExpanded(const QString& id) const { return expanded_.contains(id); }
  void setExpanded(const QString& id, bool expanded);
  void toggleExpanded(const QString& id) { setExpanded(id, !isExpanded(id)); }
  bool areDependenciesExpanded(const QString& id) const { return expandedDependencies_.contains(id); }
  void toggleDependencies(const QString& id);
  // Opens every ancestor of the item, so that its row shows.
  void reveal(const QString& id);
  // Opens the closed parents of the shallowest level that has any; closes the open parents of
  // the deepest shown level.
  void expandOneLevel();
  void collapseOneLevel();
  const QSet<QString>& expandedIds() const { return expanded_; }

  void setFilter(const LineItemRowFilter& filter);
  const LineItemRowFilter& filter() const { return filter_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void rowsRebuilt();

 private:
  void rebuild();

  LineItemTree tree_;
  QList<LineItemRow> rows_;
  QHash<QString, int> rowOfId_;
  QSet<QString> expanded_;
  QSet<QString> expandedDependencies_;
  bool initialExpansionDone_ = false;
  LineItemRowFilter filter_;
};

}  // namespace kestrova::lineitems
