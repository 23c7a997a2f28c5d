/*
 * Arranges line items into a tree, answers questions about it and works out the edits that a move
 * needs. LineItemTree::build comes first: it settles one parent per item and removes loops, which
 * the upward walks elsewhere rely on to end. The drop functions turn a pointer position into an
 * intent and test whether it is allowed. The move functions then lay out the new sibling list, and
 * siblingChanges reduces it to the records that differ. Moves return JSON and leave the tree as it
 * was, so showing the result takes a new build.
 */
#include "kestrova/services/line_items/line_item_tree.h"

#include <algorithm>

namespace kestrova::lineitems {

namespace {

// childrenOf returns a reference, so the empty answer needs an object that outlives the call.
const QList<LineItemPtr> kNoLineItemChildren;

// Keyed items by key (stable), then the others in the order received.
void sortSiblingsByOrderKey(QList<LineItemPtr>& siblings) {
  std::stable_sort(siblings.begin(), siblings.end(), [](const LineItemPtr& a, const LineItemPtr& b) {
    // Decides pairs where one has a key. Two items without keys compare as equal below, which lets
    // stable_sort keep their order.
    if (a->orderKey.has_value() != b->orderKey.has_value()) return a->orderKey.has_value();
    return a->orderKey && *a->orderKey < *b->orderKey;
  });
}

brenk::Json parentReference(const QString& parentId) {
  // Null stands for the top level, so a move to the root still sends an explicit parent value.
  if (parentId.isEmpty()) return nullptr;
  return brenk::Json{{"id", parentId.toStdString()}};
}

}  // namespace

// The items are shared with the caller, and the last pass rewrites their child lists and
// dependency pointers. parentLineItem stays as received, so the parent in force is the one the
// tree reports.
LineItemTree LineItemTree::build(const QList<LineItemPtr>& allItems) {
  LineItemTree tree;
  QList<LineItemPtr> ordered;
  QHash<QString, QString> listedParent;  // from a record's own child list
  // Records listed first; children only named inside a record join after it.
  QList<LineItemPtr> pending(allItems.begin(), allItems.end());
  for (qsizetype i = 0; i < pending.size(); ++i) {
    const LineItemPtr item = pending[i];
    // Null items and items without an id are left out. For a repeated id the first record wins.
    if (!item || item->id.isEmpty() || tree.byId_.contains(item->id)) continue;
    tree.byId_.insert(item->id, item);
    ordered << item;
  }
  // Runs by index because the body appends to ordered; added children are visited in turn, so
  // nesting of any depth is collected.
  for (qsizetype i = 0; i < ordered.size(); ++i) {
    // A copy, not a reference: appending to ordered may move its storage while this item is in
    // use.
    const LineItemPtr item = ordered[i];
    for (const LineItemPtr& child : item->childLineItems) {
      if (!child || child->id.isEmpty()) continue;
      // When several records list the same child, the first one keeps it.
      if (!listedParent.contains(child->id)) listedParent.insert(child->id, item->id);
      if (!tree.byId_.contains(child->id)) {
        tree.byId_.insert(child->id, child);
        ordered << child;
      }
    }
  }
  for (const LineItemPtr& item : ordered) {
    QString parent = item->parentLineItem ? item->parentLineItem->id : QString();
    // The item's own parent counts if it is in the tree; otherwise the record that lists the item
    // does. An item naming an unknown X but listed by A goes under A.
    if (parent.isEmpty() || !tree.byId_.contains(parent)) parent = listedParent.value(item->id);
    // Naming itself or finding no known parent makes the item a root.
    if (parent == item->id || !tree.byId_.contains(parent)) parent.clear();
    if (!parent.isEmpty()) tree.parentOf_.insert(item->id, parent);
  }
  // Cut parent chains that loop: the first item found on a loop becomes a root.
  for (const LineItemPtr& item : ordered) {
    // For A under B under A, the walk from A visits B and meets A again, so A loses its parent and
    // B stays below A. Each later walk sees the links already cut.
    QSet<QString> seen{item->id};
    QString at = tree.parentOf_.value(item->id);
    while (!at.isEmpty()) {
      if (seen.contains(at)) {
        tree.parentOf_.remove(item->id);
        break;
      }
      seen.insert(at);
      at = tree.parentOf_.value(at);
    }
  }
  for (const LineItemPtr& item : ordered) {
    const QString parent = tree.parentOf_.value(item->id);
    if (parent.isEmpty()) {
      tree.roots_ << item;
    } else {
      tree.children_[parent] << item;
    }
  }
  sortSiblingsByOrderKey(tree.roots_);
  for (auto it = tree.children_.begin(); it != tree.children_.end(); ++it) sortSiblingsByOrderKey(it.value());
  for (const LineItemPtr& item : ordered) {
    // Must follow the sort so that the records carry the same order as the tree. An item without
    // children here gets an empty list, replacing whatever it arrived with.
    item->childLineItems = tree.children_.value(item->id);
    for (LineItemPtr& dependency : item->dependencyLineItems) {
      // Points dependencies at the tree's own record for that id, so both see the same data;
      // unknown ones stay as they are.
      if (dependency && tree.byId_.contains(dependency->id)) dependency = tree.byId_.value(dependency->id);
    }
  }
  return tree;
}

const QList<LineItemPtr>& LineItemTree::childrenOf(const QString& id) const {
  const auto it = children_.constFind(id);
  return it == children_.cend() ? kNoLineItemChildren : it.value();
}

int LineItemTree::depthOf(const QString& id) const {
  int depth = 0;
  // Counts the steps up to a root. An unknown id gives 0, just as a root does.
  for (QString at = parentOf_.value(id); !at.isEmpty(); at = parentOf_.value(at)) ++depth;
  return depth;
}

bool LineItemTree::isDescendant(const QString& id, const QString& ancestorId) const {
  for (QString at = parentOf_.value(id); !at.isEmpty(); at = parentOf_.value(at)) {
    if (at == ancestorId) return true;
  }
  return false;
}

QList<QPair<LineItemPtr, int>> LineItemTree::preorder() const {
  QList<QPair<LineItemPtr, int>> out;
  out.reserve(byId_.size());
  QList<QPair<LineItemPtr, int>> stack;
  // Pushed in reverse because the stack gives back the last entry first. With roots A (children B,
  // C) and D, the result is A, B, C, D.
  for (auto it = roots_.crbegin(); it != roots_.crend(); ++it) stack.append({*it, 0});
  while (!stack.isEmpty()) {
    const auto entry = stack.takeLast();
    out << entry;
    const auto& children = childrenOf(entry.first->id);
    for (auto it = children.crbegin(); it != children.crend(); ++it) stack.append({*it, entry.second + 1});
  }
  return out;
}

QSet<QString> initialExpandedIds(const LineItemTree& tree) {
  QSet<QString> out;
  for (const auto& [item, depth] : tree.preorder()) {
    const auto& children = tree.childrenOf(item->id);
    // Opens an item only if one of its children has children: in A > B > C, A is opened and B,
    // which holds just a leaf, is not.
    if (std::any_of(children.begin(), children.end(),
                    [&](const LineItemPtr& child) { return !tree.childrenOf(child->id).isEmpty(); })) {
      out.insert(item->id);
    }
  }
  return out;
}

bool hasWarningMessage(const brenk::LineItem& item) {
  return item.warningMessage && !item.warningMessage->trimmed().isEmpty();
}

QString toString(LineItemDropIntent intent) {
  switch (intent) {
    case LineItemDropIntent::above: return QStringLiteral("_LineItemDropIntent.above");
    case LineItemDropIntent::makeChild: return QStringLiteral("_LineItemDropIntent.makeChild");
    case LineItemDropIntent::below: return QStringLiteral("_LineItemDropIntent.below");
  }
  return QString();
}

QString toString(LineItemDropPosition position) {
  return position == LineItemDropPosition::above ? QStringLiteral("_LineItemDropPosition.above")
                                                 : QStringLiteral("_LineItemDropPosition.below");
}

double dropEdgeBand(double height, bool touchZones) {
  double band = touchZones ? std::clamp(0.4 * height, 44.0, 96.0) : std::clamp(0.25 * height, 24.0, 44.0);
  // Leaves 24 units in the middle for dropping onto the row. At height 40 without touch the band
  // would be 24, but the limit is (40 - 24) / 2 = 8. Below height 24 the band shrinks to 0. The
  // height must not be negative, or clamp gets reversed bounds.
  const double middleLimit = std::clamp((height - 24.0) / 2.0, 0.0, height / 2.0);
  return std::min(band, middleLimit);
}

LineItemDropIntent dropIntentForOffset(double y, double height, bool touchZones) {
  if (height <= 0) return LineItemDropIntent::makeChild;
  const double band = dropEdgeBand(height, touchZones);
  // The edges belong to the bands: at height 40 without touch, up to 8 is above, from 32 is below,
  // and between them makes a child.
  if (y <= band) return LineItemDropIntent::above;
  if (y >= height - band) return LineItemDropIntent::below;
  return LineItemDropIntent::makeChild;
}

bool canDropOnParent(const LineItemTree& tree, const QString& draggedId, const QString& targetId, bool readOnly) {
  if (readOnly || draggedId == targetId) return false;
  // Already a child of the target, so the drop would not change the parent.
  if (tree.parentIdOf(draggedId) == targetId) return false;
  // Placing an item inside its own subtree would create a loop.
  return !tree.isDescendant(targetId, draggedId);
}

bool canDropRelativeTo(const LineItemTree& tree, const QString& draggedId, const QString& targetId, bool readOnly) {
  if (readOnly || draggedId == targetId) return false;
  // Sharing a parent is allowed here, unlike in canDropOnParent, since the drop may just reorder
  // siblings.
  return !tree.isDescendant(targetId, draggedId);
}

QList<LineItemPtr> selectionRoots(const LineItemTree& tree, const QSet<QString>& selectedIds) {
  QList<LineItemPtr> out;
  for (const auto& [item, depth] : tree.preorder()) {
    if (!selectedIds.contains(item->id)) continue;
    bool ancestorSelected = false;
    // Checks ancestors at every level, so with A and its grandchild C selected only A is returned,
    // even if the item between them is not selected.
    for (QString at = tree.parentIdOf(item->id); !at.isEmpty() && !ancestorSelected; at = tree.parentIdOf(at)) {
      ancestorSelected = selectedIds.contains(at);
    }
    if (!ancestorSelected) out << item;
  }
  return out;
}

QList<MoveTargetOption> availableMoveTargets(const LineItemTree& tree, const QSet<QString>& selectedIds) {
  QSet<QString> roots;
  for (const auto& item : selectionRoots(tree, selectedIds)) roots.insert(item->id);
  QList<MoveTargetOption> out;
  int skipBelowDepth = -1;  // inside a selected root's subtree while >= 0
  for (const auto& [item, depth] : tree.preorder()) {
    // Preorder puts a subtree right after its root at greater depths, so the first item not deeper
    // ends the skip. With A selected at depth 0, B at 1 and C at 2 are passed over and D at 0 is
    // offered again.
    if (skipBelowDepth >= 0 && depth > skipBelowDepth) continue;
    skipBelowDepth = -1;
    if (roots.contains(item->id)) {
      skipBelowDepth = depth;
      continue;
    }
    out << MoveTargetOption{item, depth};
  }
  return out;
}

namespace {

// Order keys for the new sibling list: an item that stays keeps its key while it still comes
// after the previous one; moved items and the ones they push along take the next free number.
QList<brenk::Json> siblingChanges(const LineItemTree& tree, const QList<LineItemPtr>& siblings, const QString& parentId,
                                  const QList<QString>& movedIds) {
  QList<brenk::Json> out;
  qint64 last = 0;
  for (const LineItemPtr& item : siblings) {
    const bool moved = movedIds.contains(item->id) || tree.parentIdOf(item->id) != parentId;
    // Siblings A (1), a moved X, B (2) and C (5) become 1, 2, 3 and 5: X takes 2, B no longer
    // exceeds it and is pushed to 3, and C keeps its key. Starting from 0 means a kept key must be
    // positive.
    const qint64 key = !moved && item->orderKey && *item->orderKey > last ? *item->orderKey : last + 1;
    last = key;
    brenk::Json change{{"uid", item->id.toStdString()}};
    if (tree.parentIdOf(item->id) != parentId) change["parentLineItem"] = parentReference(parentId);
    // A change of parent sends the key too, even when the number is the same, because it now
    // applies among other siblings.
    if (item->orderKey != key || change.contains("parentLineItem")) change["orderKey"] = key;
    // uid is present in each change, so a size of 1 means nothing differs and the item is not
    // sent.
    if (change.size() > 1) out << change;
  }
  return out;
}

const QList<LineItemPtr>& siblingsUnder(const LineItemTree& tree, const QString& parentId) {
  return parentId.isEmpty() ? tree.roots() : tree.childrenOf(parentId);
}

}  // namespace

// Moved items go to the end in the order of movedIds, and unknown ids are dropped. Loops are not
// tested here; canDropOnParent does that for a single item.
QList<brenk::Json> moveToParentChanges(const LineItemTree& tree, const QList<QString>& movedIds, const QString& newParentId) {
  QList<LineItemPtr> siblings;
  for (const LineItemPtr& item : siblingsUnder(tree, newParentId)) {
    // Taken out first so that an item already under this parent does not appear twice.
    if (!movedIds.contains(item->id)) siblings << item;
  }
  for (const QString& id : movedIds) {
    if (const LineItemPtr item = tree.find(id)) siblings << item;
  }
  return siblingChanges(tree, siblings, newParentId, movedIds);
}

// Places the dragged item beside the target, under the target's parent. The two ids must differ
// and the target must not lie below the dragged item, which canDropRelativeTo checks. An unknown
// id gives no changes.
QList<brenk::Json> moveRelativeChanges(const LineItemTree& tree, const QString& draggedId, const QString& targetId,
                                       LineItemDropPosition position) {
  const LineItemPtr dragged = tree.find(draggedId);
  if (!dragged || !tree.find(targetId)) return {};
  const QString parentId = tree.parentIdOf(targetId);
  QList<LineItemPtr> siblings;
  for (const LineItemPtr& item : siblingsUnder(tree, parentId)) {
    // Leaves out the old position, which matters when both already share a parent.
    if (item->id == draggedId) continue;
    if (item->id == targetId && position == LineItemDropPosition::above) siblings << dragged;
    siblings << item;
    if (item->id == targetId && position == LineItemDropPosition::below) siblings << dragged;
  }
  return siblingChanges(tree, siblings, parentId, {draggedId});
}

}  // namespace kestrova::lineitems
