/*
 * Flattens an issue hierarchy into the rows visible under the current expansion. setIssues builds
 * the children map, and relayoutRows derives the rows, the id index and the card count from that
 * map and the expanded ids. Expanding or collapsing therefore reuses the map and repeats only the
 * second step.
 */
#include "vorta/models/issue_tree_rows_model.h"

#include <memory>

#include "brenk_common/models/line_item.h"

namespace vorta {

IssueTreeRowsModel::IssueTreeRowsModel(QObject* parent) : QAbstractListModel(parent) {}

bool IssueTreeRowsModel::setIssues(const IssueRecords& issues, SortOrder order, const IssueComparator& comparator,
                                   const void* comparatorIdentity) {
  // A list handed on unchanged shares its data with the one held: nothing to rebuild.
  const bool sameList = hasIssues_ && issues_.isSharedWith(issues) && issues_.size() == issues.size();
  // Function objects cannot be compared, so the comparator is judged by the caller's identity
  // pointer and by whether one is set. A caller that changes the sorting must pass a different
  // identity, or the old order stays.
  if (sameList && order == order_ && comparatorIdentity == comparatorIdentity_ &&
      static_cast<bool>(comparator) == hadComparator_) {
    return false;
  }
  issues_ = issues;
  hasIssues_ = true;
  order_ = order;
  comparator_ = comparator;
  comparatorIdentity_ = comparatorIdentity;
  hadComparator_ = static_cast<bool>(comparator);
  map_ = IssueChildrenMap::build(issues_, order_, comparator_);
  // The first list opens with all parents expanded. Later lists keep the user's choice, so a
  // parent that is new then starts collapsed.
  if (!expansionSet_) {
    expanded_ = map_.parentIds();
    expansionSet_ = true;
  }
  relayoutRows();
  return true;
}

void IssueTreeRowsModel::relayoutRows() {
  beginResetModel();
  rows_ = visibleTreeRows(map_, expanded_);
  rowById_.clear();
  rowById_.reserve(rows_.size());
  cards_ = 0;
  for (int i = 0; i < rows_.size(); ++i) {
    rowById_.insert(rows_.at(i).issue->id, i);
    // The last row decides the count: card numbers start at 0, so a last row on card 2 gives 3
    // cards. Without rows the count stays 0.
    cards_ = rows_.at(i).card + 1;
  }
  endResetModel();
}

int IssueTreeRowsModel::rowOf(const QString& id) const { return rowById_.value(id, -1); }

void IssueTreeRowsModel::setExpanded(const QString& id, bool expanded) {
  // Leaving early when nothing changes spares views a full model reset.
  if (expanded == expanded_.contains(id)) return;
  if (expanded) {
    expanded_.insert(id);
  } else {
    expanded_.remove(id);
  }
  // Marks the expansion as chosen, so a first list arriving afterwards does not expand everything.
  expansionSet_ = true;
  relayoutRows();
}

void IssueTreeRowsModel::expandAll() {
  expanded_ = map_.parentIds();
  expansionSet_ = true;
  relayoutRows();
}

void IssueTreeRowsModel::collapseAll() {
  // Emptying the set without the flag would look like no choice yet made, and the first list would
  // expand it again.
  expanded_.clear();
  expansionSet_ = true;
  relayoutRows();
}

int IssueTreeRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant IssueTreeRowsModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const IssueTreeRow& row = rows_.at(index.row());
  switch (role) {
    case Qt::DisplayRole: return row.issue->name.value_or(QString());
    case IssueRole: return QVariant::fromValue(row.issue);
    case IdRole: return row.issue->id;
    case DepthRole: return row.depth;
    case HasChildrenRole: return row.hasChildren;
    case ExpandedRole: return row.expanded;
    case CardRole: return row.card;
    default: return {};
  }
}

QHash<int, QByteArray> IssueTreeRowsModel::roleNames() const {
  return {{Qt::DisplayRole, "display"}, {IssueRole, "issue"},       {IdRole, "id"},     {DepthRole, "depth"},
          {HasChildrenRole, "hasChildren"}, {ExpandedRole, "expanded"}, {CardRole, "card"}};
}

}  // namespace vorta
