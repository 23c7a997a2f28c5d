#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/error/errors.h"

namespace drawing {

class PainterController;
class ControllerAction;
using ControllerActionPtr = std::shared_ptr<ControllerAction>;

// A failure of an action's life cycle.
class ControllerActionError : public brenk::Error {
 public:
  using Error::Error;
  QString toString() const override { return QStringLiteral("ControllerActionException: ") + message(); }
};

class AlreadyPerformedError : public ControllerActionError {
 public:
  AlreadyPerformedError()
      : ControllerActionError(
            QStringLiteral("This action cannot be performed or merged because it already has been performed.")) {}
};

class NotPerformedError : public ControllerActionError {
 public:
  NotPerformedError()
      : ControllerActionError(QStringLiteral("This action cannot be un-performed because it wasn't performed.")) {}
};

// One change of a controller's drawable list: performed on the controller, un-performed to
// restore the earlier list, and merged with the action recorded before it so that one gesture
// becomes one undo step. Results are none or a flag, depending on the kind.
class ControllerAction : public std::enable_shared_from_this<ControllerAction> {
 public:
  virtual ~ControllerAction() = default;

  bool isPerformed() const { return isPerformed_; }
  // Raises AlreadyPerformedError when performed.
  std::optional<bool> perform(PainterController& controller);
  // Raises NotPerformedError when not performed.
  std::optional<bool> unperform(PainterController& controller);
  // Folds the earlier action `previous` into this one: an action standing for both (already
  // performed), or null when the two cancel out. Both must be performed (NotPerformedError).
  ControllerActionPtr merge(const ControllerActionPtr& previous);

  virtual QString toString() const { return typeName(); }
  virtual QString typeName() const = 0;

 protected:
  virtual std::optional<bool> performAction(PainterController& controller) = 0;
  virtual std::optional<bool> unperformAction(PainterController& controller) = 0;
  // By default the two become a group of both.
  virtual ControllerActionPtr mergeAction(const ControllerActionPtr& previous);

 private:
  friend class GroupedAction;
  bool isPerformed_ = false;
};

}  // namespace drawing
