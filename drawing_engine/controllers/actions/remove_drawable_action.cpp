/*
 * Takes one drawable out of the controller's list and remembers its index, which undo needs to put
 * it back. The stored index also tells whether there is anything to undo: it is set only by a
 * successful removal and cleared by the undo.
 */
#include "drawing_engine/controllers/actions/remove_drawable_action.h"

#include "drawing_engine/controllers/actions/add_drawables_action.h"
#include "drawing_engine/controllers/painter_controller.h"

namespace drawing {

std::optional<bool> RemoveDrawableAction::performAction(PainterController& controller) {
  auto list = controller.value().drawables();
  const int index = indexOfDrawable(list, drawable_.get());
  if (index < 0) return false;
  // Read before the list is replaced, so the answer reflects the selection as it was while the
  // drawable was still listed.
  const bool wasSelected = controller.value().selectedObjectDrawable().get() == drawable_.get();
  list.erase(list.begin() + index);
  removedIndex_ = index;
  controller.setValue(controller.value().copyWith(std::move(list)));
  if (wasSelected) controller.deselectObjectDrawable(true);
  return true;
}

std::optional<bool> RemoveDrawableAction::unperformAction(PainterController& controller) {
  if (!removedIndex_) return false;
  auto list = controller.value().drawables();
  // The list may be shorter than at removal, so the index is clamped: 4 in a list of two becomes
  // 2, which appends.
  const int index = qBound(0, *removedIndex_, static_cast<int>(list.size()));
  list.insert(list.begin() + index, drawable_);
  controller.setValue(controller.value().copyWith(std::move(list)));
  removedIndex_.reset();
  return true;
}

ControllerActionPtr RemoveDrawableAction::mergeAction(const ControllerActionPtr& previous) {
  if (auto add = std::dynamic_pointer_cast<AddDrawablesAction>(previous)) {
    if (add->drawables().size() == 1 && add->drawables().front() == drawable_) return nullptr;
  }
  return ControllerAction::mergeAction(previous);
}

}  // namespace drawing
