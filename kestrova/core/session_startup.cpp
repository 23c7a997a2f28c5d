/*
 * Builds the sign-in client over its store and browser, hands it to the auth controller and the
 * access token source, and later restores a saved session. The token source keeps a guarded
 * pointer, so once the client is gone a request for a token raises an error instead of reaching a
 * dead object.
 */
#include "kestrova/core/session_startup.h"

#include "brenk_common/api/direct_request.h"
#include "brenk_common/config.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/platform/secure_store/secure_store_factory.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/frontend_log_relay_provider.h"
#include "brenk_common/utils/jwt_utils.h"

namespace kestrova {

namespace {

QCoro::Task<QString> cognitoAccessToken(QPointer<brenk::CognitoAuth> auth) {
  if (!auth) throw brenk::StateError(QStringLiteral("No sign-in client is configured"));
  const brenk::CognitoTokens tokens = co_await auth->tokens();
  co_return tokens.accessToken;
}

}  // namespace

brenk::CognitoAuth::Settings signInSettings() {
  brenk::CognitoAuth::Settings settings = brenk::CognitoAuth::settingsFromConfig(brenk::Config::values());
  // One minute more than the margin by which a token already counts as expired, so a renewal falls
  // due before that point.
  settings.refreshMargin = brenk::JwtUtils::kExpiryMargin + std::chrono::minutes(1);
  return settings;
}

QCoro::Task<std::unique_ptr<SignInServices>> startSignInServices() {
  std::exception_ptr failure;
  auto services = std::make_unique<SignInServices>();
  try {
    services->store = std::make_unique<brenk::DeferredSecureStore>([] { return brenk::openSecureStore(QStringLiteral("kestrova")); });
    services->browser = std::make_unique<brenk::SystemBrowserLauncher>();
    // The client gets raw pointers to the store and the browser, so both are made first.
    // SignInServices declares it last, so it is also destroyed first.
    services->auth = std::make_unique<brenk::CognitoAuth>(signInSettings(), services->store.get(),
                                                          services->browser.get());
    QPointer<brenk::CognitoAuth> auth = services->auth.get();
    brenk::configureAuthController(auth);
    brenk::setSessionAccessTokenSource([auth] { return cognitoAccessToken(auth); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    brenk::logError(QStringLiteral("[Startup] sign-in set-up failed: ") + brenk::errorText(failure));
    co_return std::unique_ptr<SignInServices>();
  }
  co_return services;
}

brenk::ProviderSubscription attachFrontendLogRelay(brenk::ProviderContainer& container) {
  return container.subscribe(brenk::frontendLogRelayProvider);
}

QCoro::Task<> restoreSignIn(brenk::ProviderContainer& container) {
  brenk::AuthController& auth = container.notifier(brenk::authControllerProvider);
  // Listening starts before the restore, so that sign-in events raised during it are followed too.
  auth.setupAuthListener();
  co_await auth.initializeFromSession();
}

}  // namespace kestrova
