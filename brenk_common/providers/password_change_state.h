#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "brenk_common/providers/provider_container.h"

namespace brenk {

// The password change of a security tab, without widgets: the form's checks, the request
// through `AuthController::changePassword`, the busy flag and the message to show for a
// refusal. The tab draws its busy look and error box after each `changed`, and clears its
// fields and tells the success on `succeeded`.
class PasswordChangeState : public QObject {
  Q_OBJECT

 public:
  explicit PasswordChangeState(ProviderContainer& container, QObject* parent = nullptr);

  bool isBusy() const { return busy_; }
  // The form's problem or the refusal's message; none while there is nothing to show.
  const std::optional<QString>& error() const { return error_; }

  // Checks the three texts (brenk::passwordFormProblem) and, when they pass, asks for the change;
  // nothing happens while a change runs.
  void submit(const QString& current, const QString& proposed, const QString& confirmation);

 signals:
  void changed();
  void succeeded();

 private:
  ProviderContainer& container_;
  bool busy_ = false;
  std::optional<QString> error_;
};

}  // namespace brenk
