#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "kestrova/services/line_items/review_mode.h"

namespace kestrova::lineitems {

// Levels of the review outline, over the whole tree whatever is expanded. A parent is a node
// with children; roots have depth 0.
// 1 + the greatest depth of a parent; 0 without parents.
int outlineMaxExpandLevel(const QList<ReviewOutlineNode>& roots);
// The step ids of the parents at `depth`, in pre-order.
QStringList outlineParentIdsAtDepth(const QList<ReviewOutlineNode>& roots, int depth);
// The smallest depth below the maximum with a parent not expanded; the maximum when all are.
int outlineCurrentExpandLevel(const QList<ReviewOutlineNode>& roots, const QSet<QString>& expanded);
// The greatest depth of an expanded parent; -1 when none is.
int outlineDeepestExpandedDepth(const QList<ReviewOutlineNode>& roots, const QSet<QString>& expanded);
void outlineExpandOneLevel(const QList<ReviewOutlineNode>& roots, QSet<QString>& expanded);
void outlineCollapseOneLevel(const QList<ReviewOutlineNode>& roots, QSet<QString>& expanded);
void outlineExpandAll(const QList<ReviewOutlineNode>& roots, QSet<QString>& expanded);
// The ids of the nodes enclosing the step, or none when no node has that id.
std::optional<QSet<QString>> outlineAncestorIds(const QList<ReviewOutlineNode>& roots, const QString& stepId);

// "3/4 reviewed · $1,250.00", or "$1,250.00" for a step without reviewable items.
QString reviewStepSubtitle(const ReviewStep& step);
// "2/3 reviewed · $1,250.00 · ⚠ 1", "No items to review · $0.00".
QString reviewStepSummary(const ReviewStep& step);

}  // namespace kestrova::lineitems
