#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>

#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/platform/cognito/cognito_tokens.h"

namespace brenk {

// Sign-in through the hosted sign-in pages (social providers): authorisation code with PKCE
// (S256) and a random `state`, opened in the browser; the redirect is received by a listener
// bound to 127.0.0.1 only, at the port and path of the redirect address; then the code is
// exchanged for the user-pool tokens. A redirect whose `state` differs is refused and ends the
// attempt.
class HostedUiSignIn {
 public:
  struct Settings {
    QString domain;       // hosted sign-in address, e.g. "https://auth.example.com"
    QString clientId;
    QUrl redirectUri;     // "http://127.0.0.1:48000/auth/callback"; port 0 picks a free port
    QStringList scopes{QStringLiteral("openid"), QStringLiteral("email"), QStringLiteral("profile"),
                       QStringLiteral("aws.cognito.signin.user.admin")};
    std::chrono::milliseconds waitForBrowser = std::chrono::minutes(5);
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
  };

  HostedUiSignIn(QNetworkAccessManager* network, BrowserLauncher* browser, Settings settings);

  // Runs one sign-in. `identityProvider` ("Google", "SignInWithApple") skips the provider
  // choice; empty shows the hosted page's own choice. Raises AuthError: Refused (wrong state,
  // an error redirect, no browser, time-out, port in use) or the exchange's failure.
  QCoro::Task<CognitoTokens> signIn(QString identityProvider = {});

  // Called with the redirect address actually used once the listener is bound (tests).
  void setOnListening(std::function<void(const QUrl& redirectUri)> callback) { onListening_ = std::move(callback); }

 private:
  QNetworkAccessManager* network_;
  BrowserLauncher* browser_;
  Settings settings_;
  std::function<void(const QUrl&)> onListening_;
};

}  // namespace brenk
