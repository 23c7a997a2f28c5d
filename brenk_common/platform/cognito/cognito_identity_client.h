#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <chrono>

#include "brenk_common/utils/date_time.h"

namespace brenk {

// Temporary storage credentials of the signed-in user's identity.
struct AwsCredentials {
  QString identityId;
  QString accessKeyId;
  QString secretKey;
  QString sessionToken;
  DateTime expiration;
};

// The identity-pool JSON API: the user's identity id for the pool and credentials for it,
// both against the user-pool ID token. Every failure is an AuthError.
class CognitoIdentityClient {
 public:
  struct Settings {
    QString endpoint;  // identity API address
    QString identityPoolId;
    QString region;
    QString userPoolId;
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
  };
  CognitoIdentityClient(QNetworkAccessManager* network, Settings settings);

  QCoro::Task<QString> getId(QString idToken);
  QCoro::Task<AwsCredentials> getCredentials(QString identityId, QString idToken);

  // The login key of the user pool: "cognito-idp.<region>.amazonaws.com/<user pool id>".
  QString loginProvider() const;

 private:
  QNetworkAccessManager* network_;
  Settings settings_;
};

}  // namespace brenk
