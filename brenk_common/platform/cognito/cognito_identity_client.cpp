/*
 * Exchanges a user-pool ID token for an identity id, and that id for temporary credentials. getId
 * supplies the id that getCredentials takes; both put the ID token in a "Logins" map under the key
 * from loginProvider and post the body through callCognitoApi. An answer that lacks a required
 * field ends in an AuthError of kind Network. Nothing is cached here, so each call sends its own
 * request.
 */
#include "brenk_common/platform/cognito/cognito_identity_client.h"

#include "brenk_common/platform/cognito/auth_error.h"
#include "brenk_common/platform/cognito/cognito_api.h"

namespace brenk {

namespace {

// A missing key, a value that is not a string and an empty string are all refused alike, so
// callers get non-empty text or an exception.
QString requireText(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
    throw AuthError(AuthErrorKind::Network,
                    QStringLiteral("The identity service's answer lacks \"%1\".").arg(QLatin1String(key)));
  }
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace

CognitoIdentityClient::CognitoIdentityClient(QNetworkAccessManager* network, Settings settings)
    : network_(network), settings_(std::move(settings)) {}

QString CognitoIdentityClient::loginProvider() const {
  return QStringLiteral("cognito-idp.%1.amazonaws.com/%2").arg(settings_.region, settings_.userPoolId);
}

QCoro::Task<QString> CognitoIdentityClient::getId(QString idToken) {
  Json body{{"IdentityPoolId", settings_.identityPoolId.toStdString()},
            {"Logins", {{loginProvider().toStdString(), idToken.toStdString()}}}};
  const QString target = QStringLiteral("AWSCognitoIdentityService.GetId");
  const Json answer = co_await callCognitoApi(network_, settings_.endpoint, target, std::move(body), settings_.timeout);
  co_return requireText(answer, "IdentityId");
}

// The arguments are taken by value because the coroutine still needs identityId after the
// co_await, when a caller's own strings may be gone.
QCoro::Task<AwsCredentials> CognitoIdentityClient::getCredentials(QString identityId, QString idToken) {
  Json body{{"IdentityId", identityId.toStdString()},
            {"Logins", {{loginProvider().toStdString(), idToken.toStdString()}}}};
  const QString target = QStringLiteral("AWSCognitoIdentityService.GetCredentialsForIdentity");
  const Json answer = co_await callCognitoApi(network_, settings_.endpoint, target, std::move(body), settings_.timeout);
  auto it = answer.find("Credentials");
  if (it == answer.end() || !it->is_object()) {
    throw AuthError(AuthErrorKind::Network, QStringLiteral("The identity service sent no credentials."));
  }
  AwsCredentials c;
  // An answer without an id keeps the requested one; an id that is present but empty still throws.
  c.identityId = answer.contains("IdentityId") ? requireText(answer, "IdentityId") : identityId;
  c.accessKeyId = requireText(*it, "AccessKeyId");
  c.secretKey = requireText(*it, "SecretKey");
  c.sessionToken = requireText(*it, "SessionToken");
  auto exp = it->find("Expiration");
  if (exp == it->end() || !exp->is_number()) {
    throw AuthError(AuthErrorKind::Network, QStringLiteral("The identity service's credentials have no expiry."));
  }
  // The expiry arrives in seconds, possibly with a fraction, so it is scaled before the cast cuts
  // it off: 1700000000.5 becomes 1700000000500 ms.
  c.expiration = DateTime::fromMillisecondsSinceEpoch(static_cast<qint64>(exp->get<double>() * 1000), true);
  co_return c;
}

}  // namespace brenk
