/*
 * Declares an undoable clearing that carries the removed list between performing and
 * un-performing.
 */
#pragma once

#include <optional>

#include "drawing_engine/controllers/actions/controller_action.h"
#include "drawing_engine/controllers/drawables/drawable.h"

namespace drawing {

// Empties the list; un-performing restores the list it removed.
class ClearDrawablesAction : public ControllerAction {
 public:
  const std::optional<DrawableList>& removedDrawables() const { return removed_; }
  QString typeName() const override { return QStringLiteral("ClearDrawablesAction"); }

 protected:
  std::optional<bool> performAction(PainterController& controller) override;
  std::optional<bool> unperformAction(PainterController& controller) override;

 private:
  // Empty until performed and again after un-performing; clearing an already empty list still
  // stores a list, so it can be told from "not performed".
  std::optional<DrawableList> removed_;
};

}  // namespace drawing
