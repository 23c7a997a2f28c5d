/*
 * Collapses the drawable list into a single grouped drawable and opens it again on undo. The
 * action stores nothing itself: undo finds the group at the end of the current list and reads the
 * members from it.
 */
#include "drawing_engine/controllers/actions/merge_drawables_action.h"

#include "drawing_engine/controllers/drawables/grouped_drawable.h"
#include "drawing_engine/controllers/painter_controller.h"

namespace drawing {

std::optional<bool> MergeDrawablesAction::performAction(PainterController& controller) {
  auto group = std::make_shared<GroupedDrawable>(controller.value().drawables());
  controller.setValue(controller.value().copyWith(DrawableList{group}));
  controller.deselectObjectDrawable(true);
  return std::nullopt;
}

std::optional<bool> MergeDrawablesAction::unperformAction(PainterController& controller) {
  auto list = controller.value().drawables();
  if (list.empty()) return std::nullopt;
  auto group = std::dynamic_pointer_cast<const GroupedDrawable>(list.back());
  if (!group) return std::nullopt;
  // The local pointer keeps the group alive after it leaves the list, so its members can still be
  // copied. They land where it stood: [x, group(a, b)] becomes [x, a, b].
  list.pop_back();
  list.insert(list.end(), group->drawables().begin(), group->drawables().end());
  controller.setValue(controller.value().copyWith(std::move(list)));
  return std::nullopt;
}

}  // namespace drawing
