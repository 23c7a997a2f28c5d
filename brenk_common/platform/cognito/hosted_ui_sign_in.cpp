/*
 * Signs in through the browser in one coroutine: signIn() binds a loopback listener, opens the
 * authorisation page, handles incoming connections one after another until one brings the code for
 * this attempt, and exchanges that code for tokens. The listener comes first because its port is
 * part of the redirect address. The random state ties the redirect to the attempt, and the
 * verifier, sent only in the exchange, ties the exchange to the page that was opened. Listener and
 * random values live in the coroutine, so they end with it.
 */
#include "brenk_common/platform/cognito/hosted_ui_sign_in.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <QCoroAbstractSocket>
#include <QCoroTcpServer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include "brenk_common/platform/cognito/auth_error.h"
#include "brenk_common/platform/cognito/cognito_api.h"

namespace brenk {

namespace {

// 32 bytes give 43 characters, the shortest verifier PKCE allows: ten groups of three bytes make
// 40, the last two bytes make 3, and the "=" is dropped.
QByteArray randomUrlText(int bytes) {
  QByteArray random(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), random.size()) != 1) {
    throw AuthError(AuthErrorKind::Refused, QStringLiteral("No random bytes for the sign-in."));
  }
  return random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// key=value pairs joined by '&', every reserved character percent-encoded.
QByteArray formEncode(const QList<QPair<QString, QString>>& items) {
  QByteArray out;
  for (const auto& [key, value] : items) {
    if (!out.isEmpty()) out += '&';
    // A space becomes %20 and a plus %2B, so the scopes "openid email" go out as
    // scope=openid%20email.
    out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
  }
  return out;
}

bool sameText(const QByteArray& a, const QByteArray& b) {
  // CRYPTO_memcmp takes the same time wherever the bytes differ, but it needs equal lengths, hence
  // the size test first.
  return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

void answer(QTcpSocket* socket, int status, const char* reason, const QString& message) {
  const QByteArray body = QStringLiteral(
                              "<!doctype html><html><head><meta charset=\"utf-8\"><title>Kestrova</title></head>"
                              "<body style=\"font-family:sans-serif;margin:3em\"><p>%1</p></body></html>")
                              .arg(message.toHtmlEscaped())
                              .toUtf8();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                    "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                    "Connection: close\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n";
  socket->write(head + body);
  // Pushed out now because signIn() may throw straight after, which destroys the server and its
  // child sockets, this one included.
  socket->flush();
  socket->disconnectFromHost();
}

// Reads the request head of one connection; gives the request target, or empty when the
// connection sent no complete GET head in time.
QCoro::Task<QByteArray> readRequestTarget(QTcpSocket* socket) {
  QByteArray head;
  QElapsedTimer elapsed;
  elapsed.start();
  while (!head.contains("\r\n\r\n") && head.size() < 16384) {
    if (socket->bytesAvailable() == 0) {
      // One 10-second allowance covers the whole head: after 4000 ms of slow pieces, the next wait
      // lasts at most 6000 ms.
      const auto left = std::chrono::milliseconds(10000 - elapsed.elapsed());
      if (left.count() <= 0 || !co_await qCoro(socket).waitForReadyRead(left)) break;
    }
    head += socket->readAll();
  }
  const int lineEnd = head.indexOf("\r\n");
  if (lineEnd < 0) co_return QByteArray();
  const QList<QByteArray> parts = head.left(lineEnd).split(' ');
  if (parts.size() != 3 || parts[0] != "GET") co_return QByteArray();
  co_return parts[1];
}

}  // namespace

HostedUiSignIn::HostedUiSignIn(QNetworkAccessManager* network, BrowserLauncher* browser, Settings settings)
    : network_(network), browser_(browser), settings_(std::move(settings)) {}

QCoro::Task<CognitoTokens> HostedUiSignIn::signIn(QString identityProvider) {
  const QByteArray verifier = randomUrlText(32);
  // The hash is taken over the verifier's text, not over the random bytes behind it, because the
  // service hashes the text it receives later.
  const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  const QByteArray state = randomUrlText(32);

  QTcpServer server;
  // A redirect address without a port gives 0, which lets the system choose a free one.
  const int wantedPort = settings_.redirectUri.port(0);
  if (!server.listen(QHostAddress::LocalHost, static_cast<quint16>(wantedPort))) {
    throw AuthError(AuthErrorKind::Refused,
                    QStringLiteral("The sign-in cannot receive its answer: port %1 is in use.").arg(wantedPort));
  }
  // Rebuilt from the bound port, so 0 becomes for example 51234, and with the literal address the
  // listener uses. The same text must go into both the authorisation and the token request, or the
  // exchange is refused.
  QUrl redirect = settings_.redirectUri;
  redirect.setHost(QStringLiteral("127.0.0.1"));
  redirect.setPort(server.serverPort());
  const QString redirectText = redirect.toString(QUrl::FullyEncoded);
  if (onListening_) onListening_(redirect);

  QUrl authorize(settings_.domain + QStringLiteral("/oauth2/authorize"));
  QList<QPair<QString, QString>> query{
      {QStringLiteral("response_type"), QStringLiteral("code")},
      {QStringLiteral("client_id"), settings_.clientId},
      {QStringLiteral("redirect_uri"), redirectText},
      {QStringLiteral("scope"), settings_.scopes.join(QLatin1Char(' '))},
      {QStringLiteral("state"), QString::fromLatin1(state)},
      {QStringLiteral("code_challenge"), QString::fromLatin1(challenge)},
      {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
  };
  if (!identityProvider.isEmpty()) query.append({QStringLiteral("identity_provider"), identityProvider});
  authorize.setQuery(QString::fromLatin1(formEncode(query)));
  if (!browser_->openUrl(authorize)) {
    throw AuthError(AuthErrorKind::Refused, QStringLiteral("The browser could not be opened for the sign-in."));
  }

  QString code;
  QElapsedTimer elapsed;
  elapsed.start();
  while (code.isEmpty()) {
    // The limit runs from the opening of the browser, and stray connections do not restart it. A
    // null socket below leads back here, where the time-out is raised once no time is left.
    const auto left = settings_.waitForBrowser - std::chrono::milliseconds(elapsed.elapsed());
    if (left.count() <= 0) throw AuthError(AuthErrorKind::Refused, QStringLiteral("The sign-in was not completed in time."));
    QTcpSocket* socket = server.hasPendingConnections() ? server.nextPendingConnection()
                                                        : co_await qCoro(server).waitForNewConnection(left);
    if (!socket) continue;
    const QByteArray target = co_await readRequestTarget(socket);
    const QUrl received(QString::fromLatin1(target));
    // Browsers also ask for things like /favicon.ico; these get a 404 and the wait goes on, so
    // that they do not end the attempt.
    if (target.isEmpty() || received.path() != redirect.path()) {
      answer(socket, 404, "Not Found", QStringLiteral("Not found."));
      continue;
    }
    const QUrlQuery params(received);
    // Checked before anything else in the query, so neither an error nor a code counts without the
    // right state. An absent state reads as empty and fails on length.
    const QByteArray gotState = params.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toLatin1();
    if (!sameText(gotState, state)) {
      answer(socket, 400, "Bad Request", QStringLiteral("This sign-in answer does not belong to the sign-in that was started."));
      throw AuthError(AuthErrorKind::Refused, QStringLiteral("The sign-in answer did not match the request."));
    }
    if (params.hasQueryItem(QStringLiteral("error"))) {
      const QString error = params.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
      const QString description = params.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
      answer(socket, 200, "OK", QStringLiteral("The sign-in was not completed. You can close this window."));
      // The two-argument arg() fills both places in one pass, so a "%2" inside the service's text
      // stays as it is.
      throw AuthError(AuthErrorKind::Refused,
                      QStringLiteral("The sign-in was not completed (%1)%2")
                          .arg(error, description.isEmpty() ? QString() : QStringLiteral(": ") + description),
                      error);
    }
    code = params.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty()) {
      answer(socket, 400, "Bad Request", QStringLiteral("The sign-in answer has no code."));
      throw AuthError(AuthErrorKind::Refused, QStringLiteral("The sign-in answer had no code."));
    }
    answer(socket, 200, "OK", QStringLiteral("You are signed in. You can close this window and return to Kestrova."));
  }
  // The port is freed before the exchange, which has its own time limit.
  server.close();

  const QByteArray form = formEncode({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                      {QStringLiteral("client_id"), settings_.clientId},
                                      {QStringLiteral("code"), code},
                                      {QStringLiteral("redirect_uri"), redirectText},
                                      {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}});
  const Json tokens = co_await postOAuthForm(network_, settings_.domain + QStringLiteral("/oauth2/token"),
                                             form, settings_.requestTimeout);
  auto text = [&tokens](const char* key) {
    auto it = tokens.find(key);
    return it != tokens.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
  };
  CognitoTokens result{text("access_token"), text("id_token"), text("refresh_token")};
  // The refresh token is not required here and may come back empty.
  if (result.accessToken.isEmpty() || result.idToken.isEmpty()) {
    throw AuthError(AuthErrorKind::Network, QStringLiteral("The sign-in service sent no tokens."));
  }
  co_return result;
}

}  // namespace brenk
