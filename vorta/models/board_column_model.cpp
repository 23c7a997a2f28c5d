/*
 * Turns a column's ordered leaves into the flat list of rows a view shows. The inputs (leaves,
 * mode, id map and collapsed keys) are stored, and a change to them rebuilds all rows through
 * rebuildRows inside a model reset. The dragged id is kept apart from the rows, so a drag repaints
 * single cards and leaves the layout alone.
 */
#include "vorta/models/board_column_model.h"

namespace vorta {

BoardColumnModel::BoardColumnModel(BoardColumnDef column, QObject* parent)
    : QAbstractListModel(parent), column_(std::move(column)) {}

void BoardColumnModel::setCards(const IssueRecords& leaves, BoardGroupMode mode, const IssueIdMap& ids) {
  // Collapsed keys belong to the groups of one mode, so they are dropped on a switch. With the
  // mode unchanged they survive a new list of cards.
  if (mode != mode_) collapsed_.clear();
  leaves_ = leaves;
  mode_ = mode;
  ids_ = ids;
  rebuildRows();
}

void BoardColumnModel::setCollapsedGroups(const QSet<QString>& keys) {
  if (keys == collapsed_) return;
  collapsed_ = keys;
  rebuildRows();
}

void BoardColumnModel::toggleGroup(const QString& key) {
  // QSet::remove reports whether the key was there, so one call both tests and expands; a key that
  // was absent is inserted and its group collapses.
  if (!collapsed_.remove(key)) collapsed_.insert(key);
  rebuildRows();
}

void BoardColumnModel::setDraggedId(const std::optional<QString>& id) {
  const std::optional<QString> before = dragged_;
  dragged_ = id;
  // Both the card that was dragged and the one that is now need a repaint. An id without a visible
  // card, for instance in a collapsed group, gives -1 and sends no signal.
  for (const std::optional<QString>& changed : {before, id}) {
    if (!changed) continue;
    const int row = rowOfCard(*changed);
    if (row >= 0) emit dataChanged(index(row), index(row), {DraggedRole});
  }
}

// Headers are passed over because their issue is the group's ancestor and may be null.
int BoardColumnModel::rowOfCard(const QString& id) const {
  for (int i = 0; i < rows_.size(); ++i) {
    if (rows_[i].kind == BoardColumnRow::Kind::card && rows_[i].issue->id == id) return i;
  }
  return -1;
}

void BoardColumnModel::rebuildRows() {
  beginResetModel();
  rows_.clear();
  const QList<brenk::LineItemType> types = boardAncestorTypes(mode_);
  // A mode without ancestor types gives a flat column with no headers.
  if (types.isEmpty()) {
    rows_.reserve(leaves_.size());
    for (const auto& leaf : leaves_) rows_.append(BoardColumnRow{BoardColumnRow::Kind::card, leaf, {}, {}, false});
  } else {
    for (const BoardCardGroup& group : groupBoardCards(column_.title, leaves_, types, ids_)) {
      const bool collapsed = collapsed_.contains(group.key);
      // The rollup is taken from all cards of the group, so a collapsed header still sums up its
      // hidden cards.
      rows_.append(BoardColumnRow{BoardColumnRow::Kind::groupHeader, group.ancestor, group.key,
                                  rollupFromColumnLeaves(group.cards), collapsed});
      if (collapsed) continue;
      for (const auto& card : group.cards) rows_.append(BoardColumnRow{BoardColumnRow::Kind::card, card, {}, {}, false});
    }
  }
  endResetModel();
}

int BoardColumnModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant BoardColumnModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const BoardColumnRow& row = rows_.at(index.row());
  const bool header = row.kind == BoardColumnRow::Kind::groupHeader;
  switch (role) {
    case Qt::DisplayRole:
      // The group without an ancestor has no issue to name; its header gives an empty text.
      if (header && !row.issue) return QString();
      return row.issue->name.value_or(QString());
    case IssueRole: return QVariant::fromValue(row.issue);
    case IdRole: return row.issue ? row.issue->id : QString();
    case IsHeaderRole: return header;
    case GroupKeyRole: return row.groupKey;
    case CollapsedRole: return row.collapsed;
    case DraggedRole: return !header && dragged_ && row.issue->id == *dragged_;
    default: return {};
  }
}

Qt::ItemFlags BoardColumnModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled;
}

}  // namespace vorta
