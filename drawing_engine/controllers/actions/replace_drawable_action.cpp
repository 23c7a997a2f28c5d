/*
 * Swaps one drawable for another at the same list position; undo is the same swap with the two
 * exchanged. Both directions go through one helper, which reports false and changes nothing when
 * the drawable to be replaced is not in the list. Merging shortens chains of edits, so that an
 * addition or replacement followed by this one becomes a single action.
 */
#include "drawing_engine/controllers/actions/replace_drawable_action.h"

#include "drawing_engine/controllers/actions/add_drawables_action.h"
#include "drawing_engine/controllers/drawables/object_drawable.h"
#include "drawing_engine/controllers/painter_controller.h"

namespace drawing {

namespace {

bool replace(PainterController& controller, const DrawablePtr& from, const DrawablePtr& to) {
  auto list = controller.value().drawables();
  const int index = indexOfDrawable(list, from.get());
  if (index < 0) return false;
  const auto& current = controller.value().selectedObjectDrawable();
  const bool wasSelected = current && current.get() == from.get();
  const auto toObject = std::dynamic_pointer_cast<const ObjectDrawable>(to);
  list[index] = to;
  ObjectDrawablePtr selection;
  // A replacement that is not an object cannot be selected, so the old selection is passed along
  // here and cleared by deselectObjectDrawable once the new list is set.
  if (wasSelected) selection = toObject ? toObject : current;
  controller.setValue(controller.value().copyWith(std::move(list), selection));
  if (wasSelected && !toObject) controller.deselectObjectDrawable(true);
  return true;
}

}  // namespace

std::optional<bool> ReplaceDrawableAction::performAction(PainterController& controller) {
  return replace(controller, oldDrawable_, newDrawable_);
}

std::optional<bool> ReplaceDrawableAction::unperformAction(PainterController& controller) {
  return replace(controller, newDrawable_, oldDrawable_);
}

ControllerActionPtr ReplaceDrawableAction::mergeAction(const ControllerActionPtr& previous) {
  if (auto add = std::dynamic_pointer_cast<AddDrawablesAction>(previous)) {
    // Only the last added drawable is compared: adding [a, b] and then replacing b with c becomes
    // adding [a, c].
    if (!add->drawables().empty() && add->drawables().back() == oldDrawable_) {
      auto drawables = add->drawables();
      drawables.back() = newDrawable_;
      return std::make_shared<AddDrawablesAction>(std::move(drawables));
    }
  } else if (auto replacement = std::dynamic_pointer_cast<ReplaceDrawableAction>(previous)) {
    // Two replacements join when the first produced what the second replaces: a to b, then b to c,
    // becomes a to c.
    if (replacement->newDrawable_ == oldDrawable_)
      return std::make_shared<ReplaceDrawableAction>(replacement->oldDrawable_, newDrawable_);
  }
  return ControllerAction::mergeAction(previous);
}

}  // namespace drawing
