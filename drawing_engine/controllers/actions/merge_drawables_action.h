#pragma once

#include "drawing_engine/controllers/actions/controller_action.h"

namespace drawing {

// Turns the whole list into one group; un-performing ungroups the last drawable when it is a group.
class MergeDrawablesAction : public ControllerAction {
 public:
  QString typeName() const override { return QStringLiteral("MergeDrawablesAction"); }

 protected:
  std::optional<bool> performAction(PainterController& controller) override;
  std::optional<bool> unperformAction(PainterController& controller) override;
};

}  // namespace drawing
