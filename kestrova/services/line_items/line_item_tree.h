#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/utils/json.h"

namespace kestrova::lineitems {

using LineItemPtr = std::shared_ptr<brenk::LineItem>;

// The scope of works as a tree, built from the flat list of records the service sends: roots
// are the items without a (known) parent, children of an id follow their order key (items
// without one after them, in the order received). Every id has one shared record; a record's
// `childLineItems` and `dependencyLineItems` are set to those shared records, so costs and
// counts come from the tree. A parent chain that loops is cut where it comes back round.
class LineItemTree {
 public:
  static LineItemTree build(const QList<LineItemPtr>& allItems);

  const QList<LineItemPtr>& roots() const { return roots_; }
  const QList<LineItemPtr>& childrenOf(const QString& id) const;
  LineItemPtr find(const QString& id) const { return byId_.value(id); }
  // The parent's id ("" for a root).
  QString parentIdOf(const QString& id) const { return parentOf_.value(id); }
  int depthOf(const QString& id) const;
  bool isDescendant(const QString& id, const QString& ancestorId) const;
  int size() const { return static_cast<int>(byId_.size()); }
  // Every item in pre-order with its depth (roots 0).
  QList<QPair<LineItemPtr, int>> preorder() const;

 private:
  QList<LineItemPtr> roots_;
  QHash<QString, QList<LineItemPtr>> children_;
  QHash<QString, LineItemPtr> byId_;
  QHash<QString, QString> parentOf_;
};

// The parents that open when the editor first shows a scope: every parent holding a further
// parent (parents of leaves only stay closed).
QSet<QString> initialExpandedIds(const LineItemTree& tree);

// Whether an item or anything below it carries a warning.
bool hasWarningMessage(const brenk::LineItem& item);

// ---- Moves ----

enum class LineItemDropIntent { above, makeChild, below };
enum class LineItemDropPosition { above, below };
QString toString(LineItemDropIntent intent);
QString toString(LineItemDropPosition position);

// The edge band of a row `height` high: touch 0.4 × h in 44..96, else 0.25 × h in 24..44,
// never more than leaves a middle band of 24.
double dropEdgeBand(double height, bool touchZones);
// The intent at `y` inside a row; a row without height gives makeChild.
LineItemDropIntent dropIntentForOffset(double y, double height, bool touchZones);

bool canDropOnParent(const LineItemTree& tree, const QString& draggedId, const QString& targetId, bool readOnly);
bool canDropRelativeTo(const LineItemTree& tree, const QString& draggedId, const QString& targetId, bool readOnly);

// The selected items without a selected ancestor, in tree order.
QList<LineItemPtr> selectionRoots(const LineItemTree& tree, const QSet<QString>& selectedIds);

struct MoveTargetOption {
  LineItemPtr item;
  int depth = 0;
};
// Every item in pre-order except the selection's roots and everything below them.
QList<MoveTargetOption> availableMoveTargets(const LineItemTree& tree, const QSet<QString>& selectedIds);

// The batch-edit changes of a move: exactly the items whose parent or order key changes, with
// "parentLineItem" ({"id"} or null) where the parent changes and "orderKey" where the place
// changes (items keep their keys where the new order allows; the rest take the next number).
QList<brenk::Json> moveToParentChanges(const LineItemTree& tree, const QList<QString>& movedIds, const QString& newParentId);
QList<brenk::Json> moveRelativeChanges(const LineItemTree& tree, const QString& draggedId, const QString& targetId,
                                       LineItemDropPosition position);

}  // namespace kestrova::lineitems
