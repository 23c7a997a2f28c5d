#pragma once

#include "drawing_engine/controllers/actions/controller_action.h"
#include "drawing_engine/controllers/drawables/drawable.h"

namespace drawing {

// Removes the first occurrence of one drawable; un-performing puts it back where it was.
class RemoveDrawableAction : public ControllerAction {
 public:
  explicit RemoveDrawableAction(DrawablePtr drawable) : drawable_(std::move(drawable)) {}
  const DrawablePtr& drawable() const { return drawable_; }
  std::optional<int> removedIndex() const { return removedIndex_; }
  QString typeName() const override { return QStringLiteral("RemoveDrawableAction"); }

 protected:
  std::optional<bool> performAction(PainterController& controller) override;
  std::optional<bool> unperformAction(PainterController& controller) override;
  // Cancels out against the addition of this one drawable.
  ControllerActionPtr mergeAction(const ControllerActionPtr& previous) override;

 private:
  const DrawablePtr drawable_;
  std::optional<int> removedIndex_;
};

}  // namespace drawing
