#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

#include "brenk_common/platform/cognito/cognito_srp.h"
#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"

namespace {

using standin::Json;
using testsupport::httpProbe;

// The Location of a redirect answer, without following it.
QByteArray redirectTarget(const QString& address, int* status) {
  QNetworkAccessManager network;
  QNetworkRequest request{QUrl(address)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = network.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray location = reply->rawHeader("Location");
  reply->deleteLater();
  return location;
}

const std::string kEmail = "probe@example.test";
const std::string kPassword = "Probe-password-7";

class IdentityRoutesTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin().identity().addUser(kEmail, kPassword);
  }

  // One call of the user-pool API: status and answer.
  std::pair<int, Json> call(const std::string& operation, const Json& body) {
    auto reply = httpProbe("POST", url(QStringLiteral("/cognito-idp")), QByteArray::fromStdString(body.dump()),
                           {{"Content-Type", "application/x-amz-json-1.1"},
                            {"X-Amz-Target", QByteArray::fromStdString("AWSCognitoIdentityProviderService." + operation)}});
    return {reply.status, Json::parse(reply.body.toStdString())};
  }

  // Starts a password-verifier sign-in and gives the challenge's answer, signed for `password`.
  Json claim(const std::string& password, brenk::CognitoSrp& srp) {
    auto [status, started] = call("InitiateAuth", {{"AuthFlow", "USER_SRP_AUTH"},
                                                   {"ClientId", "kestrova-desktop"},
                                                   {"AuthParameters", {{"USERNAME", kEmail}, {"SRP_A", srp.publicValueHex().toStdString()}}}});
    EXPECT_EQ(status, 200) << started.dump();
    const Json p = started["ChallengeParameters"];
    const QString timestamp = brenk::CognitoSrp::timestamp(QDateTime::currentDateTimeUtc());
    const auto c = srp.passwordClaim(QStringLiteral("kestrova"), QString::fromStdString(p["USER_ID_FOR_SRP"]),
                                     QString::fromStdString(password), QString::fromStdString(p["SALT"]),
                                     QString::fromStdString(p["SRP_B"]), QString::fromStdString(p["SECRET_BLOCK"]), timestamp);
    return Json{{"ChallengeName", "PASSWORD_VERIFIER"},
                {"ClientId", "kestrova-desktop"},
                {"ChallengeResponses",
                 {{"USERNAME", p["USER_ID_FOR_SRP"]},
                  {"PASSWORD_CLAIM_SECRET_BLOCK", p["SECRET_BLOCK"]},
                  {"PASSWORD_CLAIM_SIGNATURE", c.signature.toStdString()},
                  {"TIMESTAMP", timestamp.toStdString()}}}};
  }
};

TEST_F(IdentityRoutesTest, AForgedOrReplayedClaimIsRefused) {
  brenk::CognitoSrp srp;
  Json forged = claim(kPassword, srp);
  std::string& signature = forged["ChallengeResponses"]["PASSWORD_CLAIM_SIGNATURE"].get_ref<std::string&>();
  signature[0] = signature[0] == 'A' ? 'B' : 'A';
  auto [status, answer] = call("RespondToAuthChallenge", forged);
  EXPECT_EQ(status, 400);
  EXPECT_EQ(answer["__type"], "NotAuthorizedException");
  EXPECT_FALSE(answer.contains("AuthenticationResult"));

  // A genuine claim signs in once; the same challenge cannot be answered again.
  brenk::CognitoSrp again;
  const Json genuine = claim(kPassword, again);
  auto [okStatus, tokens] = call("RespondToAuthChallenge", genuine);
  EXPECT_EQ(okStatus, 200);
  EXPECT_TRUE(tokens["AuthenticationResult"].contains("RefreshToken"));
  EXPECT_EQ(call("RespondToAuthChallenge", genuine).second["__type"], "NotAuthorizedException");
}

TEST_F(IdentityRoutesTest, RefusesWhatTheServiceRefuses) {
  brenk::CognitoSrp srp;
  Json badTimestamp = claim(kPassword, srp);
  badTimestamp["ChallengeResponses"]["TIMESTAMP"] = "2026-12-15T04:07:05Z";
  struct Case {
    std::string operation;
    Json body;
    std::string type;
  } cases[] = {
      {"RespondToAuthChallenge", badTimestamp, "InvalidParameterException"},
      {"InitiateAuth",
       {{"AuthFlow", "USER_PASSWORD_AUTH"}, {"ClientId", "kestrova-desktop"}, {"AuthParameters", {{"USERNAME", kEmail}, {"PASSWORD", kPassword}}}},
       "InvalidParameterException"},
      {"InitiateAuth", {{"AuthFlow", "USER_SRP_AUTH"}, {"ClientId", "someone-else"}, {"AuthParameters", {{"USERNAME", kEmail}, {"SRP_A", "05"}}}},
       "ResourceNotFoundException"},
      {"InitiateAuth", {{"AuthFlow", "USER_SRP_AUTH"}, {"ClientId", "kestrova-desktop"}, {"AuthParameters", {{"USERNAME", kEmail}, {"SRP_A", "0"}}}},
       "InvalidParameterException"},
      {"InitiateAuth", {{"AuthFlow", "REFRESH_TOKEN_AUTH"}, {"ClientId", "kestrova-desktop"}, {"AuthParameters", {{"REFRESH_TOKEN", "made-up"}}}},
       "NotAuthorizedException"},
      {"GetUser", {{"AccessToken", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4IiwiZXhwIjo5OTk5OTk5OTk5fQ.c2lnbmF0dXJl"}}, "NotAuthorizedException"},
      {"SignUp", {{"ClientId", "kestrova-desktop"}, {"Username", "short@example.test"}, {"Password", "short"}}, "InvalidPasswordException"},
  };
  for (const Case& c : cases) {
    auto [status, answer] = call(c.operation, c.body);
    EXPECT_EQ(status, 400) << c.operation;
    EXPECT_EQ(answer["__type"], c.type) << c.operation << " " << answer.dump();
  }
}

TEST_F(IdentityRoutesTest, HostedSignInChecksRedirectAndVerifier) {
  const QByteArray verifier = "a-verifier-that-is-long-enough-for-pkce-checks-0123456789";
  const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  auto authorize = [&](const QString& redirect) {
    QUrlQuery q;
    q.addQueryItem("response_type", "code");
    q.addQueryItem("client_id", "kestrova-desktop");
    q.addQueryItem("redirect_uri", QString::fromLatin1(QUrl::toPercentEncoding(redirect)));
    q.addQueryItem("state", "s1");
    q.addQueryItem("code_challenge", QString::fromLatin1(challenge));
    q.addQueryItem("code_challenge_method", "S256");
    return q.query(QUrl::FullyEncoded);
  };
  // A redirect that is not a registered loopback address gets no redirect at all.
  auto foreign = httpProbe("GET", url("/hosted-ui/login?" + authorize("https://attacker.example/auth/callback")));
  EXPECT_EQ(foreign.status, 400);
  EXPECT_TRUE(foreign.header("Location").isEmpty());

  standin().identity().addUser("demo@kestrova.test", "Kestrova-demo-1");
  const QString redirect = QStringLiteral("http://127.0.0.1:48000/auth/callback");
  int status = 0;
  const QUrl location(QString::fromLatin1(redirectTarget(url("/hosted-ui/login?" + authorize(redirect)), &status)));
  ASSERT_EQ(status, 302);
  EXPECT_EQ(location.toString(QUrl::RemoveQuery), redirect);
  const QUrlQuery back(location);
  EXPECT_EQ(back.queryItemValue("state"), "s1");
  const QString code = back.queryItemValue("code", QUrl::FullyDecoded);

  auto exchange = [&](const QByteArray& withVerifier) {
    QUrlQuery form;
    form.addQueryItem("grant_type", "authorization_code");
    form.addQueryItem("client_id", "kestrova-desktop");
    form.addQueryItem("code", code);
    form.addQueryItem("redirect_uri", QString::fromLatin1(QUrl::toPercentEncoding(redirect)));
    form.addQueryItem("code_verifier", QString::fromLatin1(withVerifier));
    return httpProbe("POST", url("/hosted-ui/oauth2/token"), form.query(QUrl::FullyEncoded).toLatin1(),
                     {{"Content-Type", "application/x-www-form-urlencoded"}});
  };
  auto wrong = exchange("another-verifier-that-is-long-enough-for-pkce-checks-01234");
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(Json::parse(wrong.body.toStdString())["error"], "invalid_grant");
  // The code was spent by the failed attempt.
  EXPECT_EQ(exchange(verifier).status, 400);
}

}  // namespace
