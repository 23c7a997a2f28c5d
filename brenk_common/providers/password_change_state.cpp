/*
 * Runs one password change at a time: the form is checked locally, then the auth controller sends
 * the request and either outcome ends the busy state. Fields are set before `changed` is emitted,
 * so a listener reads the new state.
 */
#include "brenk_common/providers/password_change_state.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/utils/password_rules.h"
#include "brenk_common/utils/spawn_for.h"

namespace brenk {

PasswordChangeState::PasswordChangeState(ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {}

void PasswordChangeState::submit(const QString& current, const QString& proposed, const QString& confirmation) {
  if (busy_) return;
  // A form problem ends here without any request, and busy_ stays false.
  if (const std::optional<QString> problem = passwordFormProblem(current, proposed, confirmation)) {
    error_ = problem;
    emit changed();
    return;
  }
  busy_ = true;
  error_.reset();
  emit changed();
  spawnFor(
      this, container_.notifier(authControllerProvider).changePassword(current, proposed),
      [this] {
        busy_ = false;
        emit changed();
        emit succeeded();
      },
      [this](std::exception_ptr failure) {
        // The identity service names its error beside the message ("LimitExceededException").
        QString text = errorText(failure);
        // Rethrowing is how the type of the stored exception is found. A PasswordChangeError adds
        // its service type to the text that picks the message; other failures keep their plain
        // text.
        try {
          std::rethrow_exception(failure);
        } catch (const PasswordChangeError& refused) {
          text += QLatin1Char(' ') + refused.serviceType();
        } catch (...) {
        }
        error_ = passwordChangeFailureMessage(text);
        busy_ = false;
        emit changed();
      });
}

}  // namespace brenk
