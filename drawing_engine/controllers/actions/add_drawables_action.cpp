/*
 * Adds a stored batch to a copy of the controller's list and sets the result as a new value, in
 * both directions.
 */
#include "drawing_engine/controllers/actions/add_drawables_action.h"

#include "drawing_engine/controllers/painter_controller.h"

namespace drawing {

std::optional<bool> AddDrawablesAction::performAction(PainterController& controller) {
  auto list = controller.value().drawables();
  list.insert(list.end(), drawables_.begin(), drawables_.end());
  controller.setValue(controller.value().copyWith(std::move(list)));
  return std::nullopt;
}

std::optional<bool> AddDrawablesAction::unperformAction(PainterController& controller) {
  auto list = controller.value().drawables();
  // Searching from the end spares earlier equal entries: undoing [a] on [a, b, a] leaves [a, b].
  for (auto it = drawables_.rbegin(); it != drawables_.rend(); ++it) {
    for (auto pos = list.rbegin(); pos != list.rend(); ++pos) {
      if (*pos == *it) {
        // A reverse iterator's base() lies one past its element, hence the step; erasing
        // invalidates `pos`, so the loop must stop.
        list.erase(std::next(pos).base());
        break;
      }
    }
    // A drawable no longer in the list is skipped: the others still go.
  }
  controller.setValue(controller.value().copyWith(std::move(list)));
  return std::nullopt;
}

}  // namespace drawing
