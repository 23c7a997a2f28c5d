/*
 * Guards the virtual steps of an action with a performed flag, so that performing and
 * un-performing must alternate.
 */
#include "drawing_engine/controllers/actions/controller_action.h"

#include "drawing_engine/controllers/actions/grouped_action.h"

namespace drawing {

std::optional<bool> ControllerAction::perform(PainterController& controller) {
  if (isPerformed_) throw AlreadyPerformedError();
  auto result = performAction(controller);
  // Set only after the step returns, so a step that throws leaves the flag as it was.
  isPerformed_ = true;
  return result;
}

std::optional<bool> ControllerAction::unperform(PainterController& controller) {
  if (!isPerformed_) throw NotPerformedError();
  auto result = unperformAction(controller);
  isPerformed_ = false;
  return result;
}

ControllerActionPtr ControllerAction::merge(const ControllerActionPtr& previous) {
  if (!isPerformed_ || !previous || !previous->isPerformed_) throw NotPerformedError();
  auto result = mergeAction(previous);
  // The merged action stands for two already performed ones, so it is marked without being run.
  if (result) result->isPerformed_ = true;
  return result;
}

ControllerActionPtr ControllerAction::mergeAction(const ControllerActionPtr& previous) {
  // Needs this action to be held by a shared pointer.
  return GroupedAction::from(previous, shared_from_this());
}

}  // namespace drawing
