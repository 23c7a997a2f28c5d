/*
 * Swaps the controller's list for an empty one and keeps the old list for undoing.
 */
#include "drawing_engine/controllers/actions/clear_drawables_action.h"

#include "drawing_engine/controllers/painter_controller.h"

namespace drawing {

std::optional<bool> ClearDrawablesAction::performAction(PainterController& controller) {
  // Must come before setValue, after which the old list is no longer the controller's.
  removed_ = controller.value().drawables();
  controller.setValue(controller.value().copyWith(DrawableList{}));
  controller.deselectObjectDrawable(true);
  return std::nullopt;
}

std::optional<bool> ClearDrawablesAction::unperformAction(PainterController& controller) {
  // With nothing kept, the controller is left untouched.
  if (!removed_) return std::nullopt;
  controller.setValue(controller.value().copyWith(*removed_));
  removed_.reset();
  return std::nullopt;
}

}  // namespace drawing
