#pragma once

#include <vector>

#include "drawing_engine/controllers/actions/controller_action.h"

namespace drawing {

// Sub-actions performed in order and un-performed in reverse. A group never holds a group.
class GroupedAction : public ControllerAction {
 public:
  explicit GroupedAction(std::vector<ControllerActionPtr> actions) : actions_(std::move(actions)) {}
  // The group standing for `previous` followed by `later` (both performed): `previous` and
  // `later`; `later` alone after an empty group; or, after a group, its sub-actions with `later`
  // folded into the last of them.
  static std::shared_ptr<GroupedAction> from(const ControllerActionPtr& previous, const ControllerActionPtr& later);

  const std::vector<ControllerActionPtr>& actions() const { return actions_; }
  QString typeName() const override { return QStringLiteral("GroupedAction"); }
  QString toString() const override;

 protected:
  std::optional<bool> performAction(PainterController& controller) override;
  std::optional<bool> unperformAction(PainterController& controller) override;
  ControllerActionPtr mergeAction(const ControllerActionPtr& previous) override;

 private:
  const std::vector<ControllerActionPtr> actions_;
};

}  // namespace drawing
