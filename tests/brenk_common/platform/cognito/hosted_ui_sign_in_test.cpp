#include "brenk_common/platform/cognito/hosted_ui_sign_in.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QSignalSpy>
#include <QUrlQuery>

#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/platform/cognito/auth_error.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

namespace {

using brenk::AuthError;
using brenk::AuthErrorKind;
using testsupport::runSync;

// Stands in for the user's browser: loads the sign-in page, follows its sign-in link and the
// redirect to the program's loopback address, all asynchronously. `tamper` may change the
// redirect address before it is followed.
class HttpBrowser final : public brenk::BrowserLauncher {
 public:
  // Without a second argument tamper_ is an empty function, and the redirect is followed as it
  // came.
  HttpBrowser(QString base, std::function<QUrl(QUrl)> tamper = {}) : base_(std::move(base)), tamper_(std::move(tamper)) {}

  // Only starts the first request and returns; the remaining steps run from the finished signals.
  // The listener that must answer the last request lives on the same thread, so waiting for it
  // here would block both.
  bool openUrl(const QUrl& url) override {
    opened = url;
    QNetworkReply* page = network_.get(QNetworkRequest(url));
    QObject::connect(page, &QNetworkReply::finished, [this, page] {
      // The reply is still emitting its signal at this point, so it is deleted later, from the
      // event loop.
      page->deleteLater();
      const QString html = QString::fromUtf8(page->readAll());
      const auto match = QRegularExpression(QStringLiteral("id=\"sign-in\" href=\"([^\"]+)\"")).match(html);
      // Without the link nothing is followed, and the sign-in ends through its own waiting limit.
      if (!match.hasMatch()) return;
      // In the page's HTML the separators of the query are written as &amp; and must be turned
      // back, or the parameters after the first would get wrong names.
      const QString link = match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
      QNetworkRequest request(QUrl(base_ + link));
      // Following the redirect automatically would hide the Location header, which has to be read,
      // and perhaps changed, before the next request.
      request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
      QNetworkReply* login = network_.get(request);
      QObject::connect(login, &QNetworkReply::finished, [this, login] {
        login->deleteLater();
        QUrl target(QString::fromLatin1(login->rawHeader("Location")));
        if (tamper_) target = tamper_(target);
        redirectedTo = target;
        QNetworkReply* callback = network_.get(QNetworkRequest(target));
        QObject::connect(callback, &QNetworkReply::finished, [this, callback] {
          callback->deleteLater();
          // Stays 0 until the program has answered the redirect, so the tests wait for another
          // value before they compare it.
          callbackStatus = callback->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        });
      });
    });
    return true;
  }

  QUrl opened;
  QUrl redirectedTo;
  int callbackStatus = 0;

 private:
  QString base_;
  std::function<QUrl(QUrl)> tamper_;
  QNetworkAccessManager network_;
};

class HostedUiSignInTest : public testsupport::StandinTest {
 protected:
  // The email claim checked after the sign-in is this address, so the account has to exist under
  // it; SetUp adds it.
  standin::StandinServer::Options standinOptions() const override {
    auto options = StandinTest::standinOptions();
    options.demoEmail = "social@example.test";
    return options;
  }
  void SetUp() override {
    StandinTest::SetUp();
    standin().identity().addUser("social@example.test", "Social-login-1");
  }

  brenk::HostedUiSignIn::Settings settings() const {
    brenk::HostedUiSignIn::Settings s;
    s.domain = url(QStringLiteral("/hosted-ui"));
    s.clientId = QStringLiteral("kestrova-desktop");
    // With port 0 the system picks a free port, so parallel runs do not collide. The real port is
    // known only once the program listens.
    s.redirectUri = QUrl(QStringLiteral("http://127.0.0.1:0/auth/callback"));  // a free port
    // Shorter than the 15 seconds given to runSync, so a browser that never comes back ends in the
    // sign-in's own error first.
    s.waitForBrowser = std::chrono::seconds(10);
    return s;
  }

  brenk::NetworkAccessManager network_;
};

TEST_F(HostedUiSignInTest, SignsInThroughTheBrowserWithPkce) {
  HttpBrowser browser(baseUrl());
  brenk::ConfigValues config = brenk::Config::buildSettings();
  config.userPoolEndpoint = url(QStringLiteral("/cognito-idp"));
  config.hostedUiDomain = url(QStringLiteral("/hosted-ui"));
  auto authSettings = brenk::CognitoAuth::settingsFromConfig(config);
  // Replaces the hosted page's settings that came from the configuration, so that the free port
  // and the ten-second wait apply here too.
  authSettings.hostedUi = settings();
  brenk::InMemorySecureStore store;
  brenk::CognitoAuth auth(authSettings, &store, &browser);
  QSignalSpy signedIn(&auth, &brenk::CognitoAuth::signedIn);

  std::vector<QString> reachable;
  // The probe has to run from this callback, because the port is open only while the sign-in is
  // waiting for its redirect.
  auth.hostedUi().setOnListening([&](const QUrl& redirect) {
    // Bound to the loopback address only: other addresses of this machine refuse the port.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
      // Loopback is meant to be reachable and is left out; IPv6 addresses are not probed.
      if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) continue;
      QTcpSocket probe;
      probe.connectToHost(address, static_cast<quint16>(redirect.port()));
      if (probe.waitForConnected(500)) reachable.push_back(address.toString());
    }
  });
  runSync(auth.signInWithHostedUi(QStringLiteral("Google")), std::chrono::seconds(15));
  // The text after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(reachable.empty()) << reachable.front().toStdString();
  EXPECT_EQ(signedIn.size(), 1);
  // The browser reads the program's answer to the redirect on a later turn than the sign-in ends.
  EXPECT_TRUE(testsupport::waitUntil([&] { return browser.callbackStatus != 0; }));
  EXPECT_EQ(browser.callbackStatus, 200);
  EXPECT_EQ(brenk::jwt::payload(runSync(auth.tokens()).idToken)["email"], "social@example.test");

  const QUrlQuery authorize(browser.opened);
  EXPECT_EQ(browser.opened.path(), QStringLiteral("/hosted-ui/oauth2/authorize"));
  EXPECT_EQ(authorize.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
  EXPECT_EQ(authorize.queryItemValue(QStringLiteral("identity_provider")), QStringLiteral("Google"));
  EXPECT_EQ(authorize.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
            QStringLiteral("openid email profile aws.cognito.signin.user.admin"));
  // Only the host is compared, since the port differs from run to run.
  EXPECT_EQ(QUrl(authorize.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).host(),
            QStringLiteral("127.0.0.1"));
  // 32 random bytes in base64url without padding take 43 characters: 256 bits at 6 bits each,
  // rounded up.
  EXPECT_GE(authorize.queryItemValue(QStringLiteral("state")).size(), 43);

  // The token request proves the code with the verifier behind the challenge.
  const auto exchanges = standin().requests("POST", "/hosted-ui/oauth2/token");
  // One exchange only, asserted before its body is read: an authorization code is good for a
  // single use.
  ASSERT_EQ(exchanges.size(), 1u);
  const QUrlQuery form(QString::fromStdString(exchanges[0].body));
  const QByteArray verifier = form.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded).toLatin1();
  // With S256 the challenge is the base64url form, without padding, of the verifier's SHA-256. The
  // verifier shows up first in the token request, so both ends have to be read to compare them.
  EXPECT_EQ(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
            authorize.queryItemValue(QStringLiteral("code_challenge")).toLatin1());
}

TEST_F(HostedUiSignInTest, ARedirectWithAnotherStateIsRefused) {
  // Replaces the state and leaves the code as it was, so the state is the only reason left to
  // refuse the redirect.
  HttpBrowser browser(baseUrl(), [](QUrl target) {
    QUrlQuery query(target);
    query.removeQueryItem(QStringLiteral("state"));
    query.addQueryItem(QStringLiteral("state"), QStringLiteral("forged-state-value"));
    target.setQuery(query);
    return target;
  });
  brenk::HostedUiSignIn signIn(&network_, &browser, settings());
  try {
    runSync(signIn.signIn(), std::chrono::seconds(15));
    ADD_FAILURE() << "the forged redirect was accepted";
  } catch (const AuthError& e) {
    EXPECT_EQ(e.kind(), AuthErrorKind::Refused);
  }
  // The exception may arrive before the browser has read its answer, so the event loop is run
  // until the status is there.
  EXPECT_TRUE(testsupport::waitUntil([&] { return browser.callbackStatus != 0; }));
  EXPECT_EQ(browser.callbackStatus, 400);
  EXPECT_TRUE(standin().requests("POST", "/hosted-ui/oauth2/token").empty());  // the code was never used
}

TEST_F(HostedUiSignInTest, NoBrowserOrAnErrorRedirectEndsTheAttempt) {
  // A browser that cannot be opened has to end the attempt at once, without waiting for a redirect
  // that will not come.
  struct NoBrowser final : brenk::BrowserLauncher {
    bool openUrl(const QUrl&) override { return false; }
  } none;
  brenk::HostedUiSignIn withoutBrowser(&network_, &none, settings());
  EXPECT_THROW(runSync(withoutBrowser.signIn()), AuthError);

  // The provider refuses: the redirect carries an error (and the right state).
  standin().overrideRoute("GET", "/hosted-ui/login", [](const standin::Request& req, standin::Response& res,
                                                         const standin::Params&) {
    // The state is sent back unchanged; a wrong one would be refused as well, and the test could
    // not tell that the error parameter was read.
    httplib::Params reply{{"error", "access_denied"}, {"error_description", "User cancelled"},
                          {"state", req.get_param_value("state")}};
    res.status = 302;
    // Redirects to the address named in the request, because that is where the port chosen for
    // this attempt stands.
    res.set_header("Location", req.get_param_value("redirect_uri") + "?" + httplib::detail::params_to_query_str(reply));
  });
  HttpBrowser browser(baseUrl());
  brenk::HostedUiSignIn signIn(&network_, &browser, settings());
  try {
    runSync(signIn.signIn(), std::chrono::seconds(15));
    ADD_FAILURE() << "an error redirect was taken as a sign-in";
  } catch (const AuthError& e) {
    EXPECT_EQ(e.kind(), AuthErrorKind::Refused);
    // The provider's own description reaches the user's message, so a cancelled sign-in can be
    // told from other refusals of the same kind.
    EXPECT_TRUE(e.message().contains(QStringLiteral("User cancelled"))) << e.message().toStdString();
  }
  EXPECT_TRUE(standin().requests("POST", "/hosted-ui/oauth2/token").empty());
}

}  // namespace
