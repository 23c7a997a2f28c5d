/*
 * Speaks the Cognito user-pool JSON API: its methods build a request body, pass it through call(),
 * and turn the answer into a small struct, or drop it when only success matters. Password sign-in
 * takes two requests, with the SRP arithmetic done on worker threads, so the calling thread stays
 * free. Optional answer fields become empty text, while absent required ones raise an AuthError.
 * The requests are coroutines that take their text by value and may use the client's members after
 * suspending, so the client must outlive a running task.
 */
#include "brenk_common/platform/cognito/cognito_user_pool_client.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>
#include <utility>

#include "brenk_common/platform/cognito/auth_error.h"
#include "brenk_common/platform/cognito/cognito_api.h"
#include "brenk_common/platform/cognito/cognito_srp.h"

namespace brenk {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// An absent field, a null and a number all give a null QString, so callers cannot tell these from
// empty text.
QString textCognitoUserPoolClient(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Empty text counts as missing too: "SALT": "" raises the same error as no SALT at all.
QString requireTextCognitoUserPoolClient(const Json& object, const char* key) {
  QString value = textCognitoUserPoolClient(object, key);
  if (value.isEmpty()) {
    throw AuthError(AuthErrorKind::Network,
                    QStringLiteral("The sign-in service's answer lacks \"%1\".").arg(QLatin1String(key)));
  }
  return value;
}

// Both the access and the id token must be there, while a missing refresh token is let through as
// empty text for refresh() to fill in.
CognitoTokens tokensOf(const Json& answer) {
  auto it = answer.find("AuthenticationResult");
  if (it == answer.end() || !it->is_object()) {
    throw AuthError(AuthErrorKind::Network, QStringLiteral("The sign-in service sent no tokens."));
  }
  CognitoTokens tokens;
  tokens.accessToken = requireTextCognitoUserPoolClient(*it, "AccessToken");
  tokens.idToken = requireTextCognitoUserPoolClient(*it, "IdToken");
  tokens.refreshToken = textCognitoUserPoolClient(*it, "RefreshToken");
  return tokens;
}

CodeDelivery deliveryOf(const Json& answer) {
  CodeDelivery d;
  auto it = answer.find("CodeDeliveryDetails");
  if (it != answer.end() && it->is_object()) {
    d.medium = textCognitoUserPoolClient(*it, "DeliveryMedium");
    d.destination = textCognitoUserPoolClient(*it, "Destination");
  }
  return d;
}

}  // namespace

// The clock gives UTC and only stamps the password claim. The network manager is borrowed and must
// outlive the client's requests.
CognitoUserPoolClient::CognitoUserPoolClient(QNetworkAccessManager* network, Settings settings)
    : network_(network), settings_(std::move(settings)), now_([] { return QDateTime::currentDateTimeUtc(); }) {}

// Everything after the first underscore: "eu-west-1_AbC" gives "AbC", "x_a_b" gives "a_b", and an
// id without an underscore gives empty text.
QString CognitoUserPoolClient::poolName() const { return settings_.userPoolId.section(QLatin1Char('_'), 1); }

QCoro::Task<Json> CognitoUserPoolClient::call(const char* operation, Json body) {
  return callCognitoApi(network_, settings_.endpoint,
                        QStringLiteral("AWSCognitoIdentityProviderService.") + QLatin1String(operation),
                        std::move(body), settings_.timeout);
}

namespace {

// The private value with its public one, and then the claim, are powers modulo a 3072-bit number:
// milliseconds each, and many more on a slow or busy machine. They are worked out on a worker
// thread, so that the window goes on drawing and answering meanwhile.
QFuture<std::shared_ptr<const CognitoSrp>> makeSrpOnWorker() {
  // The explicit pointer type sets the type of the future: make_shared's own result would give a
  // QFuture of a non-const pointer, which does not match the return type.
  return QtConcurrent::run([] { return std::shared_ptr<const CognitoSrp>(std::make_shared<CognitoSrp>()); });
}

}  // namespace

void CognitoUserPoolClient::prepareSignIn() {
  // A future counts as waiting whether its work is still running or done. signInWithPassword()
  // empties the slot when it takes the future, and only then does a call here start another.
  if (!preparedSrp_) preparedSrp_ = makeSrpOnWorker();
}

QCoro::Task<CognitoTokens> CognitoUserPoolClient::signInWithPassword(QString username, QString password) {
  // A prepared pair goes with this sign-in, so no later one uses it again.
  QFuture<std::shared_ptr<const CognitoSrp>> making =
      preparedSrp_ ? *std::exchange(preparedSrp_, std::nullopt) : makeSrpOnWorker();
  // The same object must serve both requests: the claim is worked out with the private value
  // behind the SRP_A sent here. The shared pointer, also held by the worker's lambda, keeps it
  // alive until the claim is made.
  const std::shared_ptr<const CognitoSrp> srp = co_await std::move(making);
  Json initiate{{"AuthFlow", "USER_SRP_AUTH"},
                {"ClientId", utf8(settings_.clientId)},
                {"AuthParameters", {{"USERNAME", utf8(username)}, {"SRP_A", utf8(srp->publicValueHex())}}}};
  const Json started = co_await call("InitiateAuth", std::move(initiate));
  const QString challenge = textCognitoUserPoolClient(started, "ChallengeName");
  if (challenge != QLatin1String("PASSWORD_VERIFIER")) {
    throw AuthError(AuthErrorKind::Service,
                    QStringLiteral("The sign-in service asked for an unsupported step (%1).").arg(challenge));
  }
  const Json params = started.value("ChallengeParameters", Json::object());
  // The service's own id for the user goes into the claim and the second request, not the typed
  // name, which may be an alias such as an e-mail address.
  const QString userIdForSrp = requireTextCognitoUserPoolClient(params, "USER_ID_FOR_SRP");
  const QString secretBlock = requireTextCognitoUserPoolClient(params, "SECRET_BLOCK");
  const QString salt = requireTextCognitoUserPoolClient(params, "SALT");
  const QString serverB = requireTextCognitoUserPoolClient(params, "SRP_B");
  // Taken once, because the signature covers this text: the TIMESTAMP sent below must be the very
  // same string.
  const QString timestamp = CognitoSrp::timestamp(now_());
  using ClaimOutcome = std::pair<CognitoSrp::Claim, std::exception_ptr>;
  // The password goes to the worker, which wipes it once the claim is made.
  QFuture<ClaimOutcome> claiming =
      QtConcurrent::run([srp, pool = poolName(), userIdForSrp, password = std::move(password), salt, serverB,
                         secretBlock, timestamp]() mutable -> ClaimOutcome {
        // Exceptions travel back as data. One that is not a QException would leave a QFuture as
        // QUnhandledException, and the ArgumentError handler below would not match it.
        ClaimOutcome outcome;
        try {
          outcome.first = srp->passwordClaim(pool, userIdForSrp, password, salt, serverB, secretBlock, timestamp);
        } catch (...) {
          outcome.second = std::current_exception();
        }
        password.fill(QChar(0));
        return outcome;
      });
  ClaimOutcome claimed = co_await std::move(claiming);
  if (claimed.second) {
    // Only an ArgumentError becomes a Network error, as it means the service's numbers could not
    // be used; anything else leaves here unchanged.
    try {
      std::rethrow_exception(claimed.second);
    } catch (const ArgumentError& e) {
      throw AuthError(AuthErrorKind::Network, QStringLiteral("The sign-in service sent an unusable challenge: %1").arg(e.message()));
    }
  }
  const CognitoSrp::Claim claim = std::move(claimed.first);
  Json respond{{"ChallengeName", "PASSWORD_VERIFIER"},
               {"ClientId", utf8(settings_.clientId)},
               {"ChallengeResponses",
                {{"USERNAME", utf8(userIdForSrp)},
                 {"PASSWORD_CLAIM_SECRET_BLOCK", utf8(secretBlock)},
                 {"PASSWORD_CLAIM_SIGNATURE", utf8(claim.signature)},
                 {"TIMESTAMP", utf8(timestamp)}}}};
  // The session text ties the second request to the first and is echoed only if one was sent. The
  // contains() test must come first, since reading an absent key of a const Json is undefined.
  if (started.contains("Session") && started["Session"].is_string()) respond["Session"] = started["Session"];
  Json bodyRespondToAuthChallenge = std::move(respond);
  const Json answer = co_await call("RespondToAuthChallenge", std::move(bodyRespondToAuthChallenge));
  // A further challenge, such as a one-time code, is caught before tokensOf(), which would
  // otherwise report it as a network failure with no tokens.
  if (!textCognitoUserPoolClient(answer, "ChallengeName").isEmpty()) {
    throw AuthError(AuthErrorKind::Service, QStringLiteral("The sign-in service asked for an unsupported step (%1).")
                                                .arg(textCognitoUserPoolClient(answer, "ChallengeName")));
  }
  co_return tokensOf(answer);
}

QCoro::Task<CognitoTokens> CognitoUserPoolClient::refresh(QString refreshToken) {
  Json answer;
  try {
    Json bodyInitiateAuth = Json{{"AuthFlow", "REFRESH_TOKEN_AUTH"},
                                                {"ClientId", utf8(settings_.clientId)},
                                                {"AuthParameters", {{"REFRESH_TOKEN", utf8(refreshToken)}}}};
    answer = co_await call("InitiateAuth", std::move(bodyInitiateAuth));
  } catch (const AuthError& e) {
    // For a refresh these two kinds mean that the session is over, so callers see SignedOut. Other
    // failures, such as a lost connection, pass on unchanged and must not be taken for a sign-out.
    if (e.kind() == AuthErrorKind::NotAuthorized || e.kind() == AuthErrorKind::UserNotFound) {
      throw AuthError(AuthErrorKind::SignedOut, e.message(), e.serviceType());
    }
    throw;
  }
  CognitoTokens tokens = tokensOf(answer);
  if (tokens.refreshToken.isEmpty()) tokens.refreshToken = refreshToken;
  co_return tokens;
}

QCoro::Task<PoolUser> CognitoUserPoolClient::getUser(QString accessToken) {
  Json bodyGetUser = Json{{"AccessToken", utf8(accessToken)}};
  const Json answer = co_await call("GetUser", std::move(bodyGetUser));
  PoolUser user;
  user.username = textCognitoUserPoolClient(answer, "Username");
  auto it = answer.find("UserAttributes");
  // Without an attribute array the list stays empty. Entries that are not objects are skipped; the
  // rest keep their order and any repeated names.
  if (it != answer.end() && it->is_array()) {
    for (const Json& a : *it) {
      if (a.is_object())
        user.attributes.append({textCognitoUserPoolClient(a, "Name"), textCognitoUserPoolClient(a, "Value")});
    }
  }
  co_return user;
}

QCoro::Task<> CognitoUserPoolClient::changePassword(QString accessToken, QString previousPassword,
                                                    QString proposedPassword) {
  Json bodyChangePassword = Json{{"AccessToken", utf8(accessToken)},
                                       {"PreviousPassword", utf8(previousPassword)},
                                       {"ProposedPassword", utf8(proposedPassword)}};
  co_await call("ChangePassword", std::move(bodyChangePassword));
}

QCoro::Task<> CognitoUserPoolClient::globalSignOut(QString accessToken) {
  Json bodyGlobalSignOut = Json{{"AccessToken", utf8(accessToken)}};
  co_await call("GlobalSignOut", std::move(bodyGlobalSignOut));
}

QCoro::Task<> CognitoUserPoolClient::deleteUser(QString accessToken) {
  Json bodyDeleteUser = Json{{"AccessToken", utf8(accessToken)}};
  co_await call("DeleteUser", std::move(bodyDeleteUser));
}

QCoro::Task<SignUpResult> CognitoUserPoolClient::signUp(QString username, QString password,
                                                        UserAttributes attributes) {
  // Started as an array because a default Json is null: with no attributes the request then
  // carries [] rather than null.
  Json list = Json::array();
  for (const auto& [name, value] : attributes) list.push_back(Json{{"Name", utf8(name)}, {"Value", utf8(value)}});
  Json bodySignUp = Json{{"ClientId", utf8(settings_.clientId)},
                                                   {"Username", utf8(username)},
                                                   {"Password", utf8(password)},
                                                   {"UserAttributes", list}};
  const Json answer = co_await call("SignUp", std::move(bodySignUp));
  SignUpResult result;
  auto confirmed = answer.find("UserConfirmed");
  // Only a real boolean true counts; an absent value or one of another type reads as unconfirmed.
  result.userConfirmed = confirmed != answer.end() && confirmed->is_boolean() && confirmed->get<bool>();
  result.userSub = textCognitoUserPoolClient(answer, "UserSub");
  result.delivery = deliveryOf(answer);
  co_return result;
}

QCoro::Task<> CognitoUserPoolClient::confirmSignUp(QString username, QString code) {
  Json bodyConfirmSignUp = Json{{"ClientId", utf8(settings_.clientId)},
                                      {"Username", utf8(username)},
                                      {"ConfirmationCode", utf8(code)}};
  co_await call("ConfirmSignUp", std::move(bodyConfirmSignUp));
}

QCoro::Task<CodeDelivery> CognitoUserPoolClient::resendConfirmationCode(QString username) {
  Json body{{"ClientId", utf8(settings_.clientId)}, {"Username", utf8(username)}};
  const Json answer = co_await call("ResendConfirmationCode", std::move(body));
  co_return deliveryOf(answer);
}

QCoro::Task<CodeDelivery> CognitoUserPoolClient::forgotPassword(QString username) {
  Json body{{"ClientId", utf8(settings_.clientId)}, {"Username", utf8(username)}};
  const Json answer = co_await call("ForgotPassword", std::move(body));
  co_return deliveryOf(answer);
}

// Finishes what forgotPassword() began: the code is the one sent out by that call, and the
// username must name the same account.
QCoro::Task<> CognitoUserPoolClient::confirmForgotPassword(QString username, QString code, QString newPassword) {
  Json bodyConfirmForgotPassword = Json{{"ClientId", utf8(settings_.clientId)},
                                              {"Username", utf8(username)},
                                              {"ConfirmationCode", utf8(code)},
                                              {"Password", utf8(newPassword)}};
  co_await call("ConfirmForgotPassword", std::move(bodyConfirmForgotPassword));
}

}  // namespace brenk
