/*
 * Flattens a tree of line items into the list of rows currently shown and serves it as a Qt list
 * model. The tree, the two sets of opened ids and the filter are the state; the rows and the
 * id-to-row index are derived from them. A method that changes the state ends in `rebuild`, which
 * flattens again and resets the model, so row numbers and row references do not outlive such a
 * call.
 */
#include "kestrova/services/line_items/line_item_rows_model.h"

#include "kestrova/services/line_items/line_item_texts.h"

namespace kestrova::lineitems {

namespace {

// Both conditions must hold when both are set. Only the item's texts are lower-cased here, so a
// search text with capitals would never match.
bool lineItemRowMatches(const brenk::LineItem& item, const LineItemRowFilter& filter) {
  if (filter.warningsOnly && !hasWarningMessage(item)) return false;
  if (filter.search.isEmpty()) return true;
  for (const auto* text : {&item.name, &item.description, &item.materialName}) {
    if (*text && (*text)->toLower().contains(filter.search)) return true;
  }
  return item.id.toLower().contains(filter.search);
}

}  // namespace

QList<LineItemRow> flattenLineItemRows(const LineItemTree& tree, const QSet<QString>& expandedIds,
                                       const QSet<QString>& expandedDependencyIds, const LineItemRowFilter& filter) {
  const bool filtering = filter.isActive();
  QHash<QString, bool> visible;  // filtering only: the item or something below it matches
  if (filtering) {
    const auto order = tree.preorder();
    visible.reserve(order.size());
    // Walking the preorder backwards reaches children before their parent, so their visibility is
    // already known when the parent is decided. One pass thus carries a match up to the root.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
      const auto& item = it->first;
      bool shown = lineItemRowMatches(*item, filter);
      for (const auto& child : tree.childrenOf(item->id)) shown = shown || visible.value(child->id);
      visible.insert(item->id, shown);
    }
  }
  QList<LineItemRow> rows;
  rows.reserve(tree.size());
  QList<QPair<LineItemPtr, int>> stack;
  const auto push = [&](const QList<LineItemPtr>& items, int depth) {
    // Pushed in reverse because the stack is taken from its end: the first sibling comes off
    // first, and its whole subtree is listed before the second.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
      if (!filtering || visible.value((*it)->id)) stack.append({*it, depth});
    }
  };
  push(tree.roots(), 0);
  while (!stack.isEmpty()) {
    const auto [item, depth] = stack.takeLast();
    const auto& children = tree.childrenOf(item->id);
    LineItemRow row{item, depth, false, QString(), !children.isEmpty(), false};
    bool hasShownChild = false;
    if (filtering) {
      for (const auto& child : children) hasShownChild = hasShownChild || visible.value(child->id);
    }
    // An item opened only because something below it matches is not added to `expandedIds`, so
    // clearing the filter brings back the user's own expansion.
    row.expanded = !children.isEmpty() && (expandedIds.contains(item->id) || hasShownChild);
    rows << row;
    // Dependencies come directly after their item and before its children, and the filter does not
    // test them. An open item A with dependency D and child B gives A at depth 0, then D and B at
    // depth 1.
    if (expandedDependencyIds.contains(item->id)) {
      for (const auto& dependency : item->dependencyLineItems) {
        if (dependency) rows << LineItemRow{dependency, depth + 1, true, item->id, false, false};
      }
    }
    if (row.expanded) push(children, depth + 1);
  }
  return rows;
}

LineItemRowsModel::LineItemRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void LineItemRowsModel::setItems(const QList<LineItemPtr>& allItems) {
  tree_ = LineItemTree::build(allItems);
  // An empty first load does not use up the initial expansion; it waits for the first tree that
  // has roots.
  if (!initialExpansionDone_ && !tree_.roots().isEmpty()) {
    initialExpansionDone_ = true;
    expanded_ = initialExpandedIds(tree_);
  }
  rebuild();
}

int LineItemRowsModel::rowOf(const QString& id) const { return rowOfId_.value(id, -1); }

void LineItemRowsModel::setExpanded(const QString& id, bool expanded) {
  // No change means no model reset, which would cost attached views their selection.
  if (expanded == expanded_.contains(id)) return;
  if (expanded) {
    expanded_.insert(id);
  } else {
    expanded_.remove(id);
  }
  rebuild();
}

void LineItemRowsModel::toggleDependencies(const QString& id) {
  // `remove` tells whether the id was present, so a failed removal means the list was closed and
  // is now opened.
  if (!expandedDependencies_.remove(id)) expandedDependencies_.insert(id);
  rebuild();
}

void LineItemRowsModel::reveal(const QString& id) {
  bool changed = false;
  // Climbs from the parent until an item has no parent id. The item itself is not opened, and an
  // active filter can still hide its row.
  for (QString at = tree_.parentIdOf(id); !at.isEmpty(); at = tree_.parentIdOf(at)) {
    if (!expanded_.contains(at)) {
      expanded_.insert(at);
      changed = true;
    }
  }
  if (changed) rebuild();
}

// The first pass finds the smallest depth with a closed parent, the second opens all of those at
// that depth. With closed parents at depths 1 and 2, only depth 1 opens. `rows_` stays unchanged
// until `rebuild`, so both passes see the same rows.
void LineItemRowsModel::expandOneLevel() {
  int level = -1;
  for (const LineItemRow& row : rows_) {
    if (!row.dependency && row.hasChildren && !row.expanded && (level < 0 || row.depth < level)) level = row.depth;
  }
  if (level < 0) return;
  for (const LineItemRow& row : rows_) {
    if (!row.dependency && row.hasChildren && !row.expanded && row.depth == level) expanded_.insert(row.item->id);
  }
  rebuild();
}

// Works from the other end: with open parents at depths 0 and 1, those at depth 1 are closed first
// and a further call takes depth 0.
void LineItemRowsModel::collapseOneLevel() {
  int level = -1;
  for (const LineItemRow& row : rows_) {
    if (!row.dependency && row.expanded && row.depth > level) level = row.depth;
  }
  if (level < 0) return;
  for (const LineItemRow& row : rows_) {
    if (!row.dependency && row.expanded && row.depth == level) expanded_.remove(row.item->id);
  }
  rebuild();
}

void LineItemRowsModel::setFilter(const LineItemRowFilter& filter) {
  if (filter.warningsOnly == filter_.warningsOnly && filter.search == filter_.search) return;
  filter_ = filter;
  rebuild();
}

void LineItemRowsModel::rebuild() {
  beginResetModel();
  rows_ = flattenLineItemRows(tree_, expanded_, expandedDependencies_, filter_);
  rowOfId_.clear();
  rowOfId_.reserve(rows_.size());
  for (int i = 0; i < rows_.size(); ++i) {
    // A dependency row carries its own item's id, so indexing it could send `rowOf` to a row that
    // does not stand for the item in the tree.
    if (!rows_[i].dependency) rowOfId_.insert(rows_[i].item->id, i);
  }
  // The index is filled before the reset ends, so a view that reacts to the reset can already call
  // `rowOf`. `rowsRebuilt` follows after the views have been told.
  endResetModel();
  emit rowsRebuilt();
}

int LineItemRowsModel::rowCount(const QModelIndex& parent) const {
  // Rows have no child rows in the model; nesting is conveyed through the depth role alone.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LineItemRowsModel::data(const QModelIndex& index, int role) const {
  // An invalid or out-of-range index, or one from another model, gives an empty value before
  // `rows_` is accessed.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const LineItemRow& row = rows_[index.row()];
  switch (role) {
    case Qt::DisplayRole: return displayName(*row.item);
    case ItemRole: return QVariant::fromValue(row.item);
    case IdRole: return row.item->id;
    case DepthRole: return row.depth;
    case IsGroupRole: return row.item->isGroupItem();
    case HasChildrenRole: return row.hasChildren;
    case ExpandedRole: return row.expanded;
    case DependencyRole: return row.dependency;
    default: return {};
  }
}

QHash<int, QByteArray> LineItemRowsModel::roleNames() const {
  auto names = QAbstractListModel::roleNames();
  names.insert(ItemRole, "item");
  names.insert(IdRole, "id");
  names.insert(DepthRole, "depth");
  names.insert(IsGroupRole, "isGroup");
  names.insert(HasChildrenRole, "hasChildren");
  names.insert(ExpandedRole, "expanded");
  names.insert(DependencyRole, "dependency");
  return names;
}

}  // namespace kestrova::lineitems
