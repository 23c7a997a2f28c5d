#pragma once

#include <QPointer>
#include <memory>

#include "brenk_common/logging/frontend_log_relay.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/providers.h"

namespace brenk {

// The log relay's view of the signed-in session: the session holder's token (without log
// records of its own), e-mail and user.
class AuthLogRelaySession final : public LogRelaySession {
 public:
  explicit AuthLogRelaySession(QPointer<AuthController> auth) : auth_(std::move(auth)) {}
  QCoro::Task<std::optional<QString>> getAccessToken() override;
  QString email() const override;
  // The service's id of the user, else the sign-in id.
  QString userId() const override;
  bool isSignedOutFailure(std::exception_ptr error) const override;

 private:
  QPointer<AuthController> auth_;
};

// The container's one relay (kept for the run, so records of one user are never sent for
// the next).
extern const Provider<std::shared_ptr<FrontendLogRelay>> frontendLogRelayInstanceProvider;
// Follows httpClientControllerProvider: sends while the shared client exists (a user is signed
// in) and detaches otherwise. Start-up subscribes to it once and keeps the subscription.
extern const Provider<std::shared_ptr<FrontendLogRelay>> frontendLogRelayProvider;

}  // namespace brenk
