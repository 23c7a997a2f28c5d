#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "vorta/utils/task_filters.h"

namespace vorta {

// A host's own order of two issues: negative, 0 or positive.
using IssueComparator = std::function<int(const brenk::LineItem&, const brenk::LineItem&)>;

// Sorts one sibling group: newest update first (undated last); `defaultOrder` by the comparator
// when given, else by order key (keyless last); names A→Z in lower case; Z→A (also for
// `starredFirst`, since issues carry no star). Stable.
void sortSiblings(IssueRecords& siblings, SortOrder order, const IssueComparator& comparator);

// The tree of a flat list: each issue under its parent when that parent is listed, the others
// at the top level; every group sorted.
class IssueChildrenMap {
 public:
  static IssueChildrenMap build(const IssueRecords& issues, SortOrder order, const IssueComparator& comparator);

  const IssueRecords& topLevel() const { return top_; }
  const IssueRecords& childrenOf(const QString& id) const;
  bool hasChildren(const QString& id) const { return byParent_.contains(id); }
  // The ids of every issue with at least one child.
  QSet<QString> parentIds() const;
  // Whether an issue with `id` lies below `issue` in this tree.
  bool isInSubtree(const brenk::LineItem& issue, const QString& id) const;

 private:
  IssueRecords top_;
  QHash<QString, IssueRecords> byParent_;
};

// Whether the nested parent chain of `issue` ("parentLineItem" with its own parents) passes
// through `id`.
bool parentChainContains(const brenk::LineItem& issue, const QString& id);

// One row of the tree as drawn: the issue, its depth, whether it has children and is expanded,
// and the top-level card it belongs to.
struct IssueTreeRow {
  std::shared_ptr<brenk::LineItem> issue;
  int depth = 0;
  bool hasChildren = false;
  bool expanded = false;
  int card = 0;           // index of the top-level card
  bool firstInCard = false;
  bool lastInCard = false;
};

// The rows in view order: each top-level card's issue, then, while expanded, its children's rows
// depth first in map order.
QList<IssueTreeRow> visibleTreeRows(const IssueChildrenMap& map, const QSet<QString>& expanded);

// What a drop on a row would do at the pointer's height.
enum class IssueDropIntent { above, makeSubtask, below };
// The edge band of a row of height h: a quarter, kept within 24 to 44.
double dropEdgeBand(double height);
// Above within the top band, below within the bottom one, else make-subtask; a row without a
// size gives make-subtask.
IssueDropIntent dropIntentForOffset(double height, double y);

// Whether `dragged` may go above or below `target`: not itself, not into its own subtree (in the
// map or by the target's nested parent chain), and only within one project.
bool canReorderIssue(const brenk::LineItem& dragged, const brenk::LineItem& target, const IssueChildrenMap& map,
                     const QString& draggedProject, const QString& targetProject);
// Whether `dragged` may become a child of `target`: not itself, not under its present parent,
// not into its own subtree, and only where the target's type allows the dragged type.
bool canReparentIssue(const brenk::LineItem& dragged, const brenk::LineItem& target, const IssueChildrenMap& map);

}  // namespace vorta
