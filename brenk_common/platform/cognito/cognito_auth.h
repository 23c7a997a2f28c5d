#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "brenk_common/config.h"
#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/platform/cognito/cognito_identity_client.h"
#include "brenk_common/platform/cognito/cognito_tokens.h"
#include "brenk_common/platform/cognito/cognito_user_pool_client.h"
#include "brenk_common/platform/cognito/hosted_ui_sign_in.h"
#include "brenk_common/platform/cognito/shared_operation.h"
#include "brenk_common/platform/secure_store/secure_store.h"
#include "brenk_common/utils/clock.h"

namespace brenk {

// The state of the sign-in as a session fetch sees it.
struct AuthSession {
  bool signedIn = false;
  std::optional<CognitoTokens> tokens;
  std::exception_ptr tokensError;  // why there are no tokens (AuthError SignedOut when nobody is signed in)

  // The user-pool tokens, or the failure that stands in their place.
  CognitoTokens userPoolTokens() const;
};

struct CurrentUser {
  QString userId;    // "sub"
  QString username;  // the pool's user name
};

// The program's sign-in client: one user-pool session held in memory and in the secure store,
// refreshed with the refresh token when its tokens are about to expire (overlapping requests
// share one refresh), the account operations, the hosted sign-in and the identity-pool
// credentials. Tokens are never logged. Every failure is an AuthError.
class CognitoAuth : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    CognitoUserPoolClient::Settings userPool;
    CognitoIdentityClient::Settings identityPool;
    HostedUiSignIn::Settings hostedUi;
    // Tokens that expire within this margin are refreshed before they are handed out.
    std::chrono::seconds refreshMargin = std::chrono::minutes(5);
  };
  static Settings settingsFromConfig(const ConfigValues& config);

  // Entry names in the secure store.
  static constexpr const char* kVersionKey = "version";
  static constexpr const char* kSessionKey = "session";
  static constexpr const char* kIdentityKey = "identityId";
  static constexpr const char* kStoreVersion = "v1";

  // Names of the auth events.
  static constexpr const char* kSignedIn = "SIGNED_IN";
  static constexpr const char* kSignedOut = "SIGNED_OUT";
  static constexpr const char* kSessionExpired = "SESSION_EXPIRED";

  // `network` may be null (the client makes its own); `store` and `browser` must outlive it.
  CognitoAuth(Settings settings, SecureStore* store, BrowserLauncher* browser,
              QNetworkAccessManager* network = nullptr, const Clock* clock = nullptr, QObject* parent = nullptr);
  ~CognitoAuth() override;

  // The session; with `forceRefresh` the tokens are refreshed even when still good. Never
  // fails: a refresh failure is the session's `tokensError` (SignedOut when the refresh token
  // expired or was revoked, which also ends the sign-in and emits "SESSION_EXPIRED").
  QCoro::Task<AuthSession> fetchAuthSession(bool forceRefresh = false);
  // The tokens of fetchAuthSession, or its failure.
  QCoro::Task<CognitoTokens> tokens(bool forceRefresh = false);
  QCoro::Task<CurrentUser> currentUser();
  QCoro::Task<UserAttributes> userAttributes();

  // Sign-in with the password verifier; a wrong password is AuthError (WrongPassword). Emits
  // "SIGNED_IN".
  QCoro::Task<> signIn(QString username, QString password);
  // Works out the next password sign-in's first numbers ahead of it (CognitoUserPoolClient::prepareSignIn).
  void prepareSignIn() { userPool_.prepareSignIn(); }
  // Sign-in through the hosted pages in the browser. Emits "SIGNED_IN".
  QCoro::Task<> signInWithHostedUi(QString identityProvider = {});
  // Ends the sign-in on this device; with `everywhere` the service also revokes every token
  // of the user first. Emits "SIGNED_OUT" when someone was signed in.
  QCoro::Task<> signOut(bool everywhere = false);
  // A wrong current password is AuthError (WrongPassword).
  QCoro::Task<> updatePassword(QString oldPassword, QString newPassword);
  // Deletes the signed-in user's account and ends the sign-in ("SIGNED_OUT").
  QCoro::Task<> deleteUser();

  QCoro::Task<SignUpResult> signUp(QString username, QString password, UserAttributes attributes);
  QCoro::Task<> confirmSignUp(QString username, QString code);
  QCoro::Task<CodeDelivery> resendSignUpCode(QString username);
  QCoro::Task<CodeDelivery> resetPassword(QString username);
  QCoro::Task<> confirmResetPassword(QString username, QString code, QString newPassword);

  // Storage credentials of the signed-in user's identity, cached until shortly before they
  // expire; overlapping requests share one fetch.
  QCoro::Task<AwsCredentials> awsCredentials(bool forceRefresh = false);

  // The name of a custom attribute as the pool knows it: "custom:" + name.
  static QString customAttribute(const QString& name) { return QStringLiteral("custom:") + name; }

  CognitoUserPoolClient& userPool() { return userPool_; }
  HostedUiSignIn& hostedUi() { return hostedUi_; }

 signals:
  // "SIGNED_IN", "SIGNED_OUT" or "SESSION_EXPIRED"; each also has its own signal, emitted after
  // this one.
  void authEvent(const QString& name);
  void signedIn();
  void signedOut();
  void sessionExpired();

 private:
  QCoro::Task<bool> ensureLoaded();
  QCoro::Task<bool> load();
  QCoro::Task<CognitoTokens> refreshShared();
  QCoro::Task<CognitoTokens> refreshOnce();
  QCoro::Task<AwsCredentials> fetchCredentials();
  QCoro::Task<> startSession(CognitoTokens tokens);
  QCoro::Task<> endSession(bool expired);
  QCoro::Task<> persist();
  bool needsRefresh(const CognitoTokens& tokens) const;
  void emitEvent(const char* name);

  Settings settings_;
  SecureStore* store_;
  std::unique_ptr<QNetworkAccessManager> ownNetwork_;
  QNetworkAccessManager* network_;
  const Clock* clock_;
  CognitoUserPoolClient userPool_;
  CognitoIdentityClient identity_;
  HostedUiSignIn hostedUi_;

  bool loaded_ = false;
  quint64 generation_ = 0;  // raised by every sign-in and sign-out
  std::optional<CognitoTokens> tokens_;
  QString identityId_;
  std::optional<AwsCredentials> credentials_;
  SharedOperation<bool> loading_;
  SharedOperation<CognitoTokens> refreshing_;
  SharedOperation<AwsCredentials> fetchingCredentials_;
};

}  // namespace brenk
