/*
 * Combines several actions into one undo step and keeps that step flat. Performing and
 * un-performing walk the sub-actions directly and set each one's performed flag here, since the
 * calls bypass the public perform and unperform. Both ways of joining, from and mergeAction, let
 * the two actions at the seam fold into each other, so neighbours can shrink or vanish while the
 * rest keep their order.
 */
#include "drawing_engine/controllers/actions/grouped_action.h"

namespace drawing {

namespace {

// Appends `merged` to `out`: its sub-actions when it is a group, nothing when it is none.
void appendFlattened(std::vector<ControllerActionPtr>& out, const ControllerActionPtr& merged) {
  // A null merge result means the two actions cancelled out, so neither of them enters the list.
  if (!merged) return;
  if (auto group = std::dynamic_pointer_cast<GroupedAction>(merged)) {
    out.insert(out.end(), group->actions().begin(), group->actions().end());
  } else {
    out.push_back(merged);
  }
}

}  // namespace

std::shared_ptr<GroupedAction> GroupedAction::from(const ControllerActionPtr& previous,
                                                   const ControllerActionPtr& later) {
  auto group = std::dynamic_pointer_cast<GroupedAction>(previous);
  if (!group) return std::make_shared<GroupedAction>(std::vector<ControllerActionPtr>{previous, later});
  if (group->actions_.empty()) return std::make_shared<GroupedAction>(std::vector<ControllerActionPtr>{later});
  // The last sub-action is left out of the copy because its merge with `later` takes its place:
  // [A, B] followed by C gives A and then whatever C makes of B.
  std::vector<ControllerActionPtr> actions(group->actions_.begin(), group->actions_.end() - 1);
  appendFlattened(actions, later->merge(group->actions_.back()));
  return std::make_shared<GroupedAction>(std::move(actions));
}

QString GroupedAction::toString() const {
  QString text = typeName() + QStringLiteral(": [");
  for (const auto& a : actions_) text += QStringLiteral(", ") + a->toString();
  return text + QStringLiteral("]");
}

std::optional<bool> GroupedAction::performAction(PainterController& controller) {
  for (const auto& a : actions_) {
    if (a->isPerformed_) throw AlreadyPerformedError();
    a->performAction(controller);
    a->isPerformed_ = true;
  }
  return std::nullopt;
}

std::optional<bool> GroupedAction::unperformAction(PainterController& controller) {
  // Later sub-actions build on the list left by earlier ones, so they are undone last to first.
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
    const auto& a = *it;
    if (!a->isPerformed_) throw NotPerformedError();
    a->unperformAction(controller);
    a->isPerformed_ = false;
  }
  return std::nullopt;
}

ControllerActionPtr GroupedAction::mergeAction(const ControllerActionPtr& previous) {
  if (actions_.empty()) return previous;
  auto previousGroup = std::dynamic_pointer_cast<GroupedAction>(previous);
  if (previousGroup && previousGroup->actions_.empty()) return shared_from_this();
  std::vector<ControllerActionPtr> actions;
  ControllerActionPtr tail = previous;
  if (previousGroup) {
    actions.assign(previousGroup->actions_.begin(), previousGroup->actions_.end() - 1);
    tail = previousGroup->actions_.back();
  }
  // Only the seam is merged: with [A, B] before [C, D], C folds into B and D is copied unchanged.
  // If C cancels B, the result is [A, D].
  appendFlattened(actions, actions_.front()->merge(tail));
  actions.insert(actions.end(), actions_.begin() + 1, actions_.end());
  return std::make_shared<GroupedAction>(std::move(actions));
}

}  // namespace drawing
