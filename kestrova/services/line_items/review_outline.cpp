/*
 * Works out expand levels for the review outline and builds the text lines of a step. The level
 * functions share one walk, visitOutlineParents, which passes over nodes without children, so
 * depths count only nodes that can open. The caller owns the set of expanded ids; expanding and
 * collapsing edit it in place, one whole depth at a time.
 */
#include "kestrova/services/line_items/review_outline.h"

#include <functional>

#include "kestrova/services/line_items/line_item_texts.h"

namespace kestrova::lineitems {

namespace {

void visitOutlineParents(const QList<ReviewOutlineNode>& nodes, int depth,
                         const std::function<void(const ReviewOutlineNode&, int)>& visit) {
  for (const ReviewOutlineNode& node : nodes) {
    if (!node.hasChildren()) continue;
    visit(node, depth);
    visitOutlineParents(node.children, depth + 1, visit);
  }
}

// Each node extends its own copy of the path, so ids from one branch do not reach its siblings. A
// match on a root gives an empty set, which is different from nullopt for an unknown id.
std::optional<QSet<QString>> findOutlineAncestors(const QList<ReviewOutlineNode>& nodes, const QString& target,
                                                  const QSet<QString>& path) {
  for (const ReviewOutlineNode& node : nodes) {
    if (node.step.id == target) return path;
    QSet<QString> extended = path;
    extended.insert(node.step.id);
    if (auto found = findOutlineAncestors(node.children, target, extended)) return found;
  }
  return std::nullopt;
}

}  // namespace

int outlineMaxExpandLevel(const QList<ReviewOutlineNode>& roots) {
  // Starting at -1 makes the result 0 when no node has children.
  int deepest = -1;
  visitOutlineParents(roots, 0, [&](const ReviewOutlineNode&, int depth) { deepest = std::max(deepest, depth); });
  return deepest + 1;
}

QStringList outlineParentIdsAtDepth(const QList<ReviewOutlineNode>& roots, int depth) {
  QStringList ids;
  visitOutlineParents(roots, 0, [&](const ReviewOutlineNode& node, int d) {
    if (d == depth) ids << node.step.id;
  });
  return ids;
}

// Stops at the first depth with a closed parent, even if deeper ones are open. With A at depth 0,
// B and C at depth 1, and only A and B expanded, the level is 1.
int outlineCurrentExpandLevel(const QList<ReviewOutlineNode>& roots, const QSet<QString>& expanded) {
  const int max = outlineMaxExpandLevel(roots);
  for (int d = 0; d < max; ++d) {
    for (const QString& id : outlineParentIdsAtDepth(roots, d)) {
      if (!expanded.contains(id)) return d;
    }
  }
  return max;
}

int outlineDeepestExpandedDepth(const QList<ReviewOutlineNode>& roots, const QSet<QString>& expanded) {
  int deepest = -1;
  visitOutlineParents(roots, 0, [&](const ReviewOutlineNode& node, int depth) {
    if (expanded.contains(node.step.id)) deepest = std::max(deepest, depth);
  });
  return deepest;
}

// Opens all parents at the first depth that is not fully open: with A and B of that case expanded,
// C joins them. When everything is open the level is the maximum, where there are no parents, so
// nothing is added.
void outlineExpandOneLevel(const QList<ReviewOutlineNode>& roots, QSet<QString>& expanded) {
  for (const QString& id : outlineParentIdsAtDepth(roots, outlineCurrentExpandLevel(roots, expanded))) expanded.insert(id);
}

// Works from the deepest open parent, not from the current level: with A and B expanded, depth 1
// closes and A stays open.
void outlineCollapseOneLevel(const QList<ReviewOutlineNode>& roots, QSet<QString>& expanded) {
  const int depth = outlineDeepestExpandedDepth(roots, expanded);
  if (depth < 0) return;
  for (const QString& id : outlineParentIdsAtDepth(roots, depth)) expanded.remove(id);
}

void outlineExpandAll(const QList<ReviewOutlineNode>& roots, QSet<QString>& expanded) {
  visitOutlineParents(roots, 0, [&](const ReviewOutlineNode& node, int) { expanded.insert(node.step.id); });
}

std::optional<QSet<QString>> outlineAncestorIds(const QList<ReviewOutlineNode>& roots, const QString& stepId) {
  return findOutlineAncestors(roots, stepId, {});
}

QString reviewStepSubtitle(const ReviewStep& step) {
  const QString cost = QStringLiteral("$") + formatCost(step.totalCost);
  if (step.reviewableItems.isEmpty()) return cost;
  return QStringLiteral("%1/%2 reviewed · ").arg(step.reviewedCount()).arg(step.reviewableItems.size()) + cost;
}

QString reviewStepSummary(const ReviewStep& step) {
  QStringList parts;
  parts << (step.reviewableItems.isEmpty()
                ? QStringLiteral("No items to review")
                : QStringLiteral("%1/%2 reviewed").arg(step.reviewedCount()).arg(step.reviewableItems.size()));
  parts << QStringLiteral("$") + formatCost(step.totalCost);
  if (step.warningCount > 0) parts << QStringLiteral("⚠ ") + QString::number(step.warningCount);
  return parts.join(QStringLiteral(" · "));
}

}  // namespace kestrova::lineitems
