#pragma once

#include "drawing_engine/controllers/actions/controller_action.h"
#include "drawing_engine/controllers/drawables/drawable.h"

namespace drawing {

// Puts one drawable in the place of another, carrying the selection to it when it was selected.
class ReplaceDrawableAction : public ControllerAction {
 public:
  ReplaceDrawableAction(DrawablePtr oldDrawable, DrawablePtr newDrawable)
      : oldDrawable_(std::move(oldDrawable)), newDrawable_(std::move(newDrawable)) {}
  const DrawablePtr& oldDrawable() const { return oldDrawable_; }
  const DrawablePtr& newDrawable() const { return newDrawable_; }
  QString typeName() const override { return QStringLiteral("ReplaceDrawableAction"); }

 protected:
  std::optional<bool> performAction(PainterController& controller) override;
  std::optional<bool> unperformAction(PainterController& controller) override;
  // Folds into the addition of the drawable it replaces, or into the replacement that made it.
  ControllerActionPtr mergeAction(const ControllerActionPtr& previous) override;

 private:
  const DrawablePtr oldDrawable_;
  const DrawablePtr newDrawable_;
};

}  // namespace drawing
