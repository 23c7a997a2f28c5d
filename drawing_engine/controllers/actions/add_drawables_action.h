#pragma once

#include "drawing_engine/controllers/actions/controller_action.h"
#include "drawing_engine/controllers/drawables/drawable.h"

namespace drawing {

// Appends drawables to the list; un-performing removes the last occurrence of each.
class AddDrawablesAction : public ControllerAction {
 public:
  explicit AddDrawablesAction(DrawableList drawables) : drawables_(std::move(drawables)) {}
  const DrawableList& drawables() const { return drawables_; }
  QString typeName() const override { return QStringLiteral("AddDrawablesAction"); }

 protected:
  std::optional<bool> performAction(PainterController& controller) override;
  std::optional<bool> unperformAction(PainterController& controller) override;

 private:
  const DrawableList drawables_;
};

}  // namespace drawing
