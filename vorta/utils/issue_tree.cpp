/*
 * Turns a flat issue list into a sorted parent-to-children map, flattens that map into the rows to
 * draw, and decides what a drag onto a row may do. The map is built once and then only read: the
 * row builder follows it from the top level through expanded issues, and the drop checks search it
 * for subtrees. A drop takes two steps, first the intent from the pointer's height, then the check
 * that fits that intent.
 */
#include "vorta/utils/issue_tree.h"

#include <algorithm>

#include "vorta/utils/line_item_type_rules.h"

namespace vorta {

using brenk::LineItem;

void sortSiblings(IssueRecords& siblings, SortOrder order, const IssueComparator& comparator) {
  auto nameOf = [](const LineItem& issue) { return issue.name.value_or(QString()).toLower(); };
  switch (order) {
    case SortOrder::updatedAtNewest:
      std::stable_sort(siblings.begin(), siblings.end(), [](const auto& a, const auto& b) {
        // A dated issue goes before an undated one and two undated ones count as equal, which
        // keeps the ordering consistent as the sort requires. The order key branch below follows
        // the same pattern.
        if (!a->updatedAt || !b->updatedAt) return a->updatedAt.has_value() && !b->updatedAt.has_value();
        return *a->updatedAt > *b->updatedAt;
      });
      return;
    case SortOrder::defaultOrder:
      if (comparator) {
        std::stable_sort(siblings.begin(), siblings.end(),
                         [&comparator](const auto& a, const auto& b) { return comparator(*a, *b) < 0; });
        return;
      }
      std::stable_sort(siblings.begin(), siblings.end(), [](const auto& a, const auto& b) {
        if (!a->orderKey || !b->orderKey) return a->orderKey.has_value() && !b->orderKey.has_value();
        return *a->orderKey < *b->orderKey;
      });
      return;
    case SortOrder::nameAZ:
      std::stable_sort(siblings.begin(), siblings.end(),
                       [&nameOf](const auto& a, const auto& b) { return nameOf(*a) < nameOf(*b); });
      return;
    case SortOrder::nameZA:
    case SortOrder::starredFirst:
      // Swapping the operands, instead of reversing an ascending result, keeps issues with equal
      // names in their incoming order.
      std::stable_sort(siblings.begin(), siblings.end(),
                       [&nameOf](const auto& a, const auto& b) { return nameOf(*b) < nameOf(*a); });
      return;
  }
}

IssueChildrenMap IssueChildrenMap::build(const IssueRecords& issues, SortOrder order, const IssueComparator& comparator) {
  IssueChildrenMap map;
  // All ids are gathered before any issue is placed, so a child listed ahead of its parent still
  // finds it.
  QSet<QString> ids;
  ids.reserve(issues.size());
  for (const auto& issue : issues) {
    if (issue) ids.insert(issue->id);
  }
  for (const auto& issue : issues) {
    if (!issue) continue;
    // An issue that names itself as parent goes to the top level; filed under its own id it could
    // not be reached from there.
    if (issue->parentLineItem && ids.contains(issue->parentLineItem->id) && issue->parentLineItem->id != issue->id) {
      map.byParent_[issue->parentLineItem->id].append(issue);
    } else {
      map.top_.append(issue);
    }
  }
  sortSiblings(map.top_, order, comparator);
  for (auto it = map.byParent_.begin(); it != map.byParent_.end(); ++it) sortSiblings(it.value(), order, comparator);
  return map;
}

const IssueRecords& IssueChildrenMap::childrenOf(const QString& id) const {
  // Gives a lasting object to refer to when an id has no children.
  static const IssueRecords none;
  const auto it = byParent_.constFind(id);
  return it == byParent_.constEnd() ? none : *it;
}

QSet<QString> IssueChildrenMap::parentIds() const {
  QSet<QString> out;
  out.reserve(byParent_.size());
  // Keys arise only when a child is appended, so each one stands for a group that is not empty;
  // hasChildren relies on this too.
  for (auto it = byParent_.constBegin(); it != byParent_.constEnd(); ++it) out.insert(it.key());
  return out;
}

bool IssueChildrenMap::isInSubtree(const LineItem& issue, const QString& id) const {
  QList<QString> stack{issue.id};
  QSet<QString> seen;
  while (!stack.isEmpty()) {
    const QString current = stack.takeLast();
    // Skipping ids already expanded ends the search even when parent links form a loop.
    if (seen.contains(current)) continue;
    seen.insert(current);
    for (const auto& child : childrenOf(current)) {
      if (child->id == id) return true;
      stack.append(child->id);
    }
  }
  return false;
}

bool parentChainContains(const LineItem& issue, const QString& id) {
  int guard = 0;
  // The step limit ends a chain that loops back on itself; at most 256 ancestors are compared.
  for (const LineItem* parent = issue.parentLineItem.get(); parent && guard < 256; parent = parent->parentLineItem.get()) {
    if (parent->id == id) return true;
    ++guard;
  }
  return false;
}

QList<IssueTreeRow> visibleTreeRows(const IssueChildrenMap& map, const QSet<QString>& expanded) {
  QList<IssueTreeRow> rows;
  rows.reserve(map.topLevel().size());
  std::function<void(const std::shared_ptr<LineItem>&, int, int)> append = [&](const std::shared_ptr<LineItem>& issue,
                                                                                 int depth, int card) {
    IssueTreeRow row;
    row.issue = issue;
    row.depth = depth;
    row.hasChildren = map.hasChildren(issue->id);
    row.expanded = row.hasChildren && expanded.contains(issue->id);
    row.card = card;
    rows.append(row);
    // A collapsed issue gets its row but hides everything below it. The depth limit bounds the
    // recursion: a row at depth 257 is still added, its children are not.
    if (!row.expanded || depth > 256) return;
    for (const auto& child : map.childrenOf(issue->id)) append(child, depth + 1, card);
  };
  int card = 0;
  for (const auto& issue : map.topLevel()) {
    // The append below adds at least the card's own row, so this index and the last row are both
    // valid. A collapsed card carries both flags on its single row.
    const qsizetype first = rows.size();
    append(issue, 0, card);
    rows[first].firstInCard = true;
    rows.last().lastInCard = true;
    ++card;
  }
  return rows;
}

// A height of 40 gives 24 (a quarter would be 10), 120 gives 30, and 200 gives 44 instead of 50.
double dropEdgeBand(double height) { return std::clamp(height * 0.25, 24.0, 44.0); }

IssueDropIntent dropIntentForOffset(double height, double y) {
  if (height <= 0) return IssueDropIntent::makeSubtask;
  const double band = dropEdgeBand(height);
  // With height 120, y up to 30 means above, from 90 on below, and between them make-subtask. The
  // top band is tested first, so it wins where the two overlap, in rows lower than 48.
  if (y <= band) return IssueDropIntent::above;
  if (y >= height - band) return IssueDropIntent::below;
  return IssueDropIntent::makeSubtask;
}

namespace {
// The map knows only listed issues, so the target's own parent chain is searched as well; it can
// reveal the dragged issue as an ancestor through parents that the list leaves out.
bool wouldLeaveTree(const LineItem& dragged, const LineItem& target, const IssueChildrenMap& map) {
  return dragged.id == target.id || map.isInSubtree(dragged, target.id) || parentChainContains(target, dragged.id);
}
}  // namespace

bool canReorderIssue(const LineItem& dragged, const LineItem& target, const IssueChildrenMap& map,
                     const QString& draggedProject, const QString& targetProject) {
  if (wouldLeaveTree(dragged, target, map)) return false;
  return draggedProject == targetProject;
}

bool canReparentIssue(const LineItem& dragged, const LineItem& target, const IssueChildrenMap& map) {
  if (wouldLeaveTree(dragged, target, map)) return false;
  if (dragged.parentLineItem && dragged.parentLineItem->id == target.id) return false;
  // The target always has a type here, so the top-level list is never the one consulted.
  const auto& allowed = LineItemTypeRules::childrenFor(brenk::lineItemTypeFromString(target.lineItemType));
  return allowed.contains(brenk::lineItemTypeFromString(dragged.lineItemType));
}

}  // namespace vorta
