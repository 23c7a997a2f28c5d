/*
 * Connects the log relay to the signed-in session. One holder makes the relay and the other reads
 * it, so each change of the HTTP client swaps the session on the same object. The session adapter
 * holds the auth controller weakly and answers with empty texts once it is gone, except for the
 * token, which raises StateError.
 */
#include "brenk_common/providers/frontend_log_relay_provider.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"

namespace brenk {

QCoro::Task<std::optional<QString>> AuthLogRelaySession::getAccessToken() {
  QPointer<AuthController> auth = auth_;
  if (!auth) throw StateError(QStringLiteral("The session holder is gone"));
  co_return co_await auth->getAccessToken(false, true);
}

QString AuthLogRelaySession::email() const { return auth_ ? auth_->email().value_or(QString()) : QString(); }

QString AuthLogRelaySession::userId() const {
  if (!auth_) return {};
  if (const auto user = auth_->currentUser()) return user->id;
  return auth_->cognitoId().value_or(QString());
}

bool AuthLogRelaySession::isSignedOutFailure(std::exception_ptr error) const {
  return AuthController::isSignedOutFailure(error);
}

const Provider<std::shared_ptr<FrontendLogRelay>> frontendLogRelayInstanceProvider(
    QStringLiteral("frontendLogRelayInstanceProvider"), [](Ref&) { return std::make_shared<FrontendLogRelay>(); },
    Lifetime::KeepAlive);

const Provider<std::shared_ptr<FrontendLogRelay>> frontendLogRelayProvider(
    QStringLiteral("frontendLogRelayProvider"),
    [](Ref& ref) {
      std::shared_ptr<FrontendLogRelay> relay = ref.read(frontendLogRelayInstanceProvider);
      const auto client = ref.watch(httpClientControllerProvider);
      // A client that is loading or failed counts as signed out, even if a value is still at hand.
      const bool signedIn = !client.isLoading() && !client.hasError() && client.valueOrNull() && *client.valueOrNull();
      if (signedIn) {
        relay->setSession(std::make_shared<AuthLogRelaySession>(&ref.container().notifier(authControllerProvider)));
      } else {
        relay->setSession(nullptr);
      }
      std::weak_ptr<FrontendLogRelay> weak = relay;
      // Runs before every recomputation as well as at the end, so dispose() comes before the next
      // setSession on the same relay. The weak pointer keeps this callback from prolonging the
      // relay's life.
      ref.onDispose([weak] {
        if (auto r = weak.lock()) r->dispose();
      });
      return relay;
    },
    Lifetime::KeepAlive);

}  // namespace brenk
