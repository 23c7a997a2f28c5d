#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/platform/cognito/cognito_tokens.h"

namespace brenk {

class CognitoSrp;

using UserAttributes = QList<QPair<QString, QString>>;

// Where a code was sent ("EMAIL", "e***@e***").
struct CodeDelivery {
  QString medium;
  QString destination;
};

struct SignUpResult {
  bool userConfirmed = false;  // true: nothing more to do before signing in
  QString userSub;
  CodeDelivery delivery;
};

struct PoolUser {
  QString username;  // the pool's own user name (for e-mail pools, the user's id)
  UserAttributes attributes;
};

// The user-pool JSON API, one call per operation; holds no session. Every failure is an
// AuthError. Passwords go only where the operation itself carries one (sign-up, password
// change and reset); signing in uses the password verifier and sends no password.
class CognitoUserPoolClient {
 public:
  struct Settings {
    QString endpoint;  // user-pool API address
    QString userPoolId;
    QString clientId;
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
  };
  CognitoUserPoolClient(QNetworkAccessManager* network, Settings settings);

  // USER_SRP_AUTH followed by the PASSWORD_VERIFIER answer. It takes the numbers prepareSignIn
  // worked out, if any, and otherwise works out its own.
  QCoro::Task<CognitoTokens> signInWithPassword(QString username, QString password);
  // Starts working out, on a worker thread, the private and public numbers of the next password
  // sign-in (a fresh random value and its power), which do not depend on who signs in: a sign-in
  // page asks for them while the user types, and the sign-in then sends its first request at
  // once. Each prepared pair is used by one sign-in only; asking again while one waits keeps it.
  void prepareSignIn();
  // REFRESH_TOKEN_AUTH; an expired or revoked refresh token gives AuthError (SignedOut). The
  // answer keeps the refresh token it was given.
  QCoro::Task<CognitoTokens> refresh(QString refreshToken);
  QCoro::Task<PoolUser> getUser(QString accessToken);
  QCoro::Task<> changePassword(QString accessToken, QString previousPassword, QString proposedPassword);
  QCoro::Task<> globalSignOut(QString accessToken);
  QCoro::Task<> deleteUser(QString accessToken);
  QCoro::Task<SignUpResult> signUp(QString username, QString password, UserAttributes attributes);
  QCoro::Task<> confirmSignUp(QString username, QString code);
  QCoro::Task<CodeDelivery> resendConfirmationCode(QString username);
  QCoro::Task<CodeDelivery> forgotPassword(QString username);
  QCoro::Task<> confirmForgotPassword(QString username, QString code, QString newPassword);

  const Settings& settings() const { return settings_; }
  // The pool's name as the verifier uses it: the id after its underscore.
  QString poolName() const;
  // Source of the claim's time (tests).
  void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }

 private:
  QCoro::Task<Json> call(const char* operation, Json body);
  QNetworkAccessManager* network_;
  Settings settings_;
  std::function<QDateTime()> now_;
  std::optional<QFuture<std::shared_ptr<const CognitoSrp>>> preparedSrp_;
};

}  // namespace brenk
