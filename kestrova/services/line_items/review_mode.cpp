/*
 * Turns a tree of line items into review steps, one per group plus one for the root items outside
 * a group, and steers a user through them. computeReviewSteps walks the roots and fills two views
 * of the steps: a flat list that next, previous and findNextUnreviewed follow, and an outline
 * nested by group. The controller holds the on/off flag and the current step id but not the steps,
 * so callers pass the list in and call reconcileAfterRefresh once it has been rebuilt. Approvals
 * go out through sendApprovals as one batch of changes.
 */
#include "kestrova/services/line_items/review_mode.h"

#include "kestrova/services/line_items/line_item_move_saver.h"

namespace kestrova::lineitems {

namespace {

bool isReviewGroup(const brenk::LineItem& item) { return item.lineItemType == QLatin1String("GROUP"); }

// Depth-first walk that appends to `out` and recurses into groups. `seen` is shared by the whole
// walk and keyed by record address, so a record reachable in two ways is added once and a group
// that contains itself ends the recursion.
void collectReviewable(const brenk::LineItem& item, QList<LineItemPtr>& out, QSet<const brenk::LineItem*>& seen) {
  for (const LineItemPtr& child : item.childLineItems) {
    if (!child || seen.contains(child.get())) continue;
    seen.insert(child.get());
    if (isReviewGroup(*child)) {
      collectReviewable(*child, out, seen);
    } else {
      out << child;
      // Groups below a non-group item still count; its other children do not.
      QList<const brenk::LineItem*> stack{child.get()};
      // The item is already in `out`; this search below it looks only for groups. Non-group items
      // met here go on the stack but not into `out`: for item > part > group > leaf, the item and
      // the leaf are collected and the part is not.
      while (!stack.isEmpty()) {
        const brenk::LineItem* at = stack.takeLast();
        for (auto it = at->childLineItems.crbegin(); it != at->childLineItems.crend(); ++it) {
          if (!*it || seen.contains(it->get())) continue;
          if (isReviewGroup(**it)) {
            seen.insert(it->get());
            collectReviewable(**it, out, seen);
          } else {
            stack << it->get();
          }
        }
      }
    }
  }
}

// `seen` stops the recursion where dependencies lead back to an item already visited. Children are
// walked as well, although hasWarningMessage looks below the item, because this walk also follows
// the children's own dependencies.
bool carriesWarning(const brenk::LineItem& item, QSet<const brenk::LineItem*>& seen) {
  if (seen.contains(&item)) return false;
  seen.insert(&item);
  if (hasWarningMessage(item)) return true;
  for (const auto& child : item.childLineItems) {
    if (child && carriesWarning(*child, seen)) return true;
  }
  for (const auto& dependency : item.dependencyLineItems) {
    if (dependency && carriesWarning(*dependency, seen)) return true;
  }
  return false;
}

// Counts the items that lead to a warning, not the warnings. A fresh `seen` per item lets a shared
// dependency count for both: two items depending on one item with a warning give 2, where a common
// set would skip it the second time and give 1.
int warningCountOf(const QList<LineItemPtr>& items) {
  int count = 0;
  for (const auto& item : items) {
    QSet<const brenk::LineItem*> seen;
    if (carriesWarning(*item, seen)) ++count;
  }
  return count;
}

// `items` holds the direct children, nested groups included, while the reviewable items may lie
// deeper; the warning count follows the latter. The cost is the group's own figure, 0 when it has
// none.
ReviewStep groupStep(const LineItemPtr& group, const QStringList& path) {
  ReviewStep step;
  step.id = group->id;
  step.group = group;
  step.path = path;
  step.items = group->childLineItems;
  step.reviewableItems = reviewableItemsInGroup(*group);
  step.totalCost = group->cost().value_or(0.0);
  step.warningCount = warningCountOf(step.reviewableItems);
  return step;
}

// Adds the steps of `item` if it is a group, and of the groups below it, in pre-order; returns
// the outline nodes of the groups found at this level.
QList<ReviewOutlineNode> visitReviewGroups(const LineItemPtr& item, QStringList path, QList<ReviewStep>& steps) {
  if (isReviewGroup(*item)) {
    ReviewOutlineNode node{groupStep(item, path), {}};
    // Added before the children are visited, which puts an enclosing group ahead of its nested
    // ones. The list and the outline hold separate copies of the step, tied together by its id.
    steps << node.step;
    path << reviewItemName(*item);
    for (const auto& child : item->childLineItems) node.children << visitReviewGroups(child, path, steps);
    return {node};
  }
  // A non-group item makes no step and adds nothing to the path, so groups below it attach to the
  // nearest enclosing group or, without one, to the top level.
  QList<ReviewOutlineNode> found;
  for (const auto& child : item->childLineItems) found << visitReviewGroups(child, path, steps);
  return found;
}

}  // namespace

QString reviewItemName(const brenk::LineItem& item) {
  if (item.name && !item.name->isEmpty()) return *item.name;
  if (item.description && !item.description->isEmpty()) return *item.description;
  return item.id;
}

QList<LineItemPtr> reviewableItemsInGroup(const brenk::LineItem& group) {
  QList<LineItemPtr> out;
  // The group itself counts as seen, so a loop back to it adds nothing.
  QSet<const brenk::LineItem*> seen{&group};
  collectReviewable(group, out, seen);
  return out;
}

// True for a step without reviewable items, since all_of holds on an empty list.
bool ReviewStep::isReviewed() const {
  return std::all_of(reviewableItems.begin(), reviewableItems.end(), [](const auto& item) { return isLineItemReviewed(*item); });
}

int ReviewStep::reviewedCount() const {
  return static_cast<int>(
      std::count_if(reviewableItems.begin(), reviewableItems.end(), [](const auto& item) { return isLineItemReviewed(*item); }));
}

QString ReviewStep::label() const { return group ? reviewItemName(*group) : QStringLiteral("Ungrouped"); }

ReviewSteps computeReviewSteps(const QList<LineItemPtr>& roots) {
  ReviewSteps out;
  QList<LineItemPtr> ungrouped;
  // Held back until the loop ends, so these nodes follow the group roots in the outline. The step
  // list keeps root order instead: for a root item containing group A, then a root group B, the
  // steps run A, B and the outline B, A.
  QList<ReviewOutlineNode> insideUngrouped;
  for (const LineItemPtr& root : roots) {
    if (isReviewGroup(*root)) {
      out.outline << visitReviewGroups(root, {}, out.steps);
    } else {
      ungrouped << root;
      insideUngrouped << visitReviewGroups(root, {}, out.steps);
    }
  }
  out.outline << insideUngrouped;
  if (!ungrouped.isEmpty()) {
    ReviewStep step;
    step.id = kUngroupedReviewStepId;
    step.items = ungrouped;
    step.reviewableItems = ungrouped;
    for (const auto& item : ungrouped) step.totalCost += item->cost().value_or(0.0);
    step.warningCount = warningCountOf(ungrouped);
    out.steps << step;
    out.outline << ReviewOutlineNode{step, {}};
  }
  return out;
}

ReviewModeController::ReviewModeController(brenk::ProviderContainer& container, QString assessmentId)
    : StateController(ReviewModeState{}), container_(container), assessmentId_(std::move(assessmentId)) {}

void ReviewModeController::toggle() { setState(state().copyWith(!state().enabled)); }

void ReviewModeController::goTo(const QString& stepId) { setState(state().copyWith(std::nullopt, stepId)); }

// Without a current step the first one counts as current, so this goes to the second, or stays put
// when there is only one. At the last step, or with an id not in the list, nothing changes.
void ReviewModeController::next(const QList<ReviewStep>& steps) {
  if (steps.isEmpty()) return;
  if (!state().currentStepId) {
    if (steps.size() > 1) goTo(steps[1].id);
    return;
  }
  for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
    if (steps[i].id == *state().currentStepId) return goTo(steps[i + 1].id);
  }
}

void ReviewModeController::previous(const QList<ReviewStep>& steps) {
  if (steps.isEmpty() || !state().currentStepId) return;
  for (qsizetype i = 1; i < steps.size(); ++i) {
    if (steps[i].id == *state().currentStepId) return goTo(steps[i - 1].id);
  }
}

// Keeps the current step if the new list still has it. Otherwise it searches the old list outward
// from the lost step for the nearest survivor, trying the later neighbour first: with a, b, c, d
// before and b current, a new list a, c, d gives c, and a new list a, d gives a. With no survivor
// the first new step is taken.
void ReviewModeController::reconcileAfterRefresh(const QList<ReviewStep>& steps, const QList<ReviewStep>& previousSteps) {
  if (!state().enabled || steps.isEmpty()) return;
  const auto inNew = [&](const QString& id) {
    return std::any_of(steps.begin(), steps.end(), [&](const ReviewStep& s) { return s.id == id; });
  };
  if (!state().currentStepId) return goTo(steps.first().id);
  const QString current = *state().currentStepId;
  if (inNew(current)) return;
  const qsizetype n = previousSteps.size();
  qsizetype at = -1;
  for (qsizetype i = 0; i < n; ++i) {
    if (previousSteps[i].id == current) at = i;
  }
  if (at >= 0) {
    for (qsizetype d = 0; d < n; ++d) {
      for (const qsizetype i : {at + d, at - d}) {
        if (i >= 0 && i < n && inNew(previousSteps[i].id)) return goTo(previousSteps[i].id);
      }
    }
  }
  goTo(steps.first().id);
}

// Searches only after `step`, without wrapping round, and gives none when `step` is not in the
// list. Items in `justApproved` count as reviewed although their records do not show it yet: a
// nested group has a later step of its own, so approving the outer group must skip that one too.
std::optional<ReviewStep> ReviewModeController::findNextUnreviewed(const ReviewStep& step, const QList<ReviewStep>& steps,
                                                                   const QSet<QString>& justApproved) {
  qsizetype at = -1;
  for (qsizetype i = 0; i < steps.size() && at < 0; ++i) {
    if (steps[i].id == step.id) at = i;
  }
  if (at < 0) return std::nullopt;
  for (qsizetype i = at + 1; i < steps.size(); ++i) {
    const auto& items = steps[i].reviewableItems;
    if (std::any_of(items.begin(), items.end(), [&](const LineItemPtr& item) {
          return !isLineItemReviewed(*item) && !justApproved.contains(item->id);
        })) {
      return steps[i];
    }
  }
  return std::nullopt;
}

QCoro::Task<> ReviewModeController::sendApprovals(QList<LineItemPtr> items, bool approved) {
  QList<brenk::Json> changes;
  for (const auto& item : items) changes << brenk::Json{{"uid", item->id.toStdString()}, {"approved", approved}};
  co_await saveLineItemMove(container_, assessmentId_, std::move(changes));
}

// Sends the item even when it already has the wanted state; setGroupReviewed filters first.
QCoro::Task<> ReviewModeController::setItemReviewed(LineItemPtr item, bool approved) {
  QList<LineItemPtr> one;
  one << item;
  co_await sendApprovals(std::move(one), approved);
}

QCoro::Task<> ReviewModeController::setGroupReviewed(LineItemPtr group, bool approved) {
  QList<LineItemPtr> differing;
  for (const auto& item : reviewableItemsInGroup(*group)) {
    if (isLineItemReviewed(*item) != approved) differing << item;
  }
  co_await sendApprovals(std::move(differing), approved);
}

QCoro::Task<> ReviewModeController::markReviewedAndNext(ReviewStep step, QList<ReviewStep> steps) {
  QList<LineItemPtr> pending;
  QSet<QString> justApproved;
  for (const auto& item : step.reviewableItems) {
    if (isLineItemReviewed(*item)) continue;
    pending << item;
    justApproved.insert(item->id);
  }
  // With no later step to go to, the current step stays and the approvals are still sent.
  if (const auto following = findNextUnreviewed(step, steps, justApproved)) goTo(following->id);
  co_await sendApprovals(std::move(pending), true);
}

// Sends only the items that are approved now and leaves the current step where it is.
QCoro::Task<> ReviewModeController::unmarkReviewed(ReviewStep step) {
  QList<LineItemPtr> reviewed;
  for (const auto& item : step.reviewableItems) {
    if (isLineItemReviewed(*item)) reviewed << item;
  }
  co_await sendApprovals(std::move(reviewed), false);
}

const brenk::StateControllerProviderFamily<ReviewModeController, QString> reviewModeControllerProvider(
    QStringLiteral("reviewModeControllerProvider"), [](brenk::Ref& ref, const QString& assessmentId) {
      return std::make_unique<ReviewModeController>(ref.container(), assessmentId);
    });

}  // namespace kestrova::lineitems
