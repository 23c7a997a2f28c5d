/*
 * Builds the authenticated REST client from the session and keeps its token and e-mail header in
 * step with it. Each change of the auth holder reruns the build, which creates the client once and
 * afterwards updates that same object, so callers holding it see the new credentials. The client
 * asks for a fresh token through a callback into the same controller, and lastToken_ records the
 * token last handed over by either path. Code outside the holders gets the client through the
 * global container.
 */
#include "brenk_common/providers/http_client_provider.h"

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"

namespace brenk {

namespace {
const QString kEmailHeader = QStringLiteral("X-User-Email");
}

QMap<QString, QString> userEmailHeaders(const std::optional<QString>& email) {
  QMap<QString, QString> headers;
  if (email && !email->isEmpty()) headers.insert(kEmailHeader, *email);
  return headers;
}

QCoro::Task<std::shared_ptr<HttpClientWrapper>> HttpClientController::build(Ref& ref) {
  // The token request below suspends, and this controller may be destroyed meanwhile; the weak
  // pointer lets the code after it notice before touching any member.
  QPointer<HttpClientController> self(this);
  ref.markUserSource();
  const auto session = ref.watch(authControllerProvider);
  const std::shared_ptr<User>* user = session.valueOrNull();
  if (!user || !*user) throw Error(QStringLiteral("Cannot create HTTP client: User not authenticated"));
  AuthController& auth = ref.container().notifier(authControllerProvider);
  const std::optional<QString> email = auth.email();
  const QString token = co_await auth.getAccessToken();
  if (!self) throw StateError(QStringLiteral("The HTTP client holder was disposed"));
  if (!client_) {
    // The client can outlive this controller, so the callback captures the weak pointer, not
    // `this`; a refresh after disposal raises StateError.
    client_ = HttpClientFactory::createRefreshableClient(
        userEmailHeaders(email), [self] { return refreshToken(self); }, token, ref.read(retrySleeperProvider));
    lastToken_ = token;
  } else {
    // An empty lastToken_ forces the hand-over, which happens after a failed refresh.
    if (!lastToken_ || token != *lastToken_) {
      client_->setCurrentToken(token);
      lastToken_ = token;
    }
    // The header always names the user signed in now.
    QMap<QString, QString> headers = client_->defaultHeaders();
    const QString wanted = email.value_or(QString());
    // A missing header reads as an empty text, so no header and no e-mail compare equal and
    // nothing is rewritten. If the header names user A and B is wanted, B replaces A; if nothing
    // is wanted, A's header is removed.
    if (headers.value(kEmailHeader) != wanted) {
      if (wanted.isEmpty()) {
        headers.remove(kEmailHeader);
      } else {
        headers.insert(kEmailHeader, wanted);
      }
      client_->setDefaultHeaders(headers);
    }
  }
  if (!client_) throw Error(QStringLiteral("HTTP client creation failed unexpectedly"));
  co_return std::shared_ptr<HttpClientWrapper>(client_);
}

// Static, with the controller passed as a weak pointer, because it may vanish during the await;
// members are touched only after testing `self` again.
QCoro::Task<std::optional<QString>> HttpClientController::refreshToken(QPointer<HttpClientController> self) {
  if (!self) throw StateError(QStringLiteral("The HTTP client holder was disposed"));
  std::exception_ptr failure;
  QString token;
  try {
    AuthController& auth = self->container().notifier(authControllerProvider);
    token = co_await auth.getAccessToken(true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logWarning(QStringLiteral("❌ Token refresh failed: ") + errorText(failure));
    // Forgetting the token makes the next build pass its token to the client even if it is the
    // same text as before.
    if (self) self->lastToken_.reset();
    std::rethrow_exception(failure);
  }
  // Recorded so that a later build which gets this same token skips setCurrentToken.
  if (self && (!self->lastToken_ || *self->lastToken_ != token)) self->lastToken_ = token;
  co_return token;
}

const SettableProvider<RetrySleeper> retrySleeperProvider(
    QStringLiteral("retrySleeperProvider"), [](Ref&) { return RetrySleeper(); }, Lifetime::KeepAlive);

const ControllerProvider<HttpClientController> httpClientControllerProvider(
    QStringLiteral("httpClientControllerProvider"), [] { return std::make_unique<HttpClientController>(); },
    Lifetime::KeepAlive);

const FutureProvider<std::shared_ptr<HttpClientWrapper>> httpClientProvider(
    QStringLiteral("httpClientProvider"), [](Ref& ref) -> QCoro::Task<std::shared_ptr<HttpClientWrapper>> {
      ref.markUserSource();
      co_return co_await ref.watchFuture(httpClientControllerProvider);
    });

QCoro::Task<std::shared_ptr<HttpClientWrapper>> sharedHttpClient() {
  // Inside a coroutine, so a missing container raises its StateError when the task is awaited, not
  // at the call.
  ProviderContainer& container = globalProviderContainer();
  co_return co_await container.future(httpClientProvider);
}

}  // namespace brenk
