/*
 * Sends one request to the sign-in service and turns what comes back into a JSON object or an
 * AuthError. Both public calls post, wait in awaitSignInAnswer and then judge the HTTP status
 * together with the body. They differ in how a refusal is read: an exception name for the JSON
 * protocol, an OAuth error code for the token endpoint.
 */
#include "brenk_common/platform/cognito/cognito_api.h"

#include <QNetworkReply>
#include <QUrl>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/api/reply_holder.h"
#include "brenk_common/platform/cognito/auth_error.h"

namespace brenk {

namespace {

const QString& lateAnswerText() {
  static const QString text = QStringLiteral("The sign-in service did not answer in time.");
  return text;
}

// The reply is null when it went away during the wait. Cancelled and timed-out replies share the
// text of a missed deadline, so the user reads one message for both.
QString networkFailureText(QNetworkReply* reply) {
  if (!reply) return QStringLiteral("The sign-in service cannot be reached: the connection was closed");
  if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
    return lateAnswerText();
  }
  return QStringLiteral("The sign-in service cannot be reached: %1").arg(reply->errorString());
}

// Waits for the whole answer within `timeout` (the deadline every network wait uses, so a
// service that sends its head and then nothing, or trickles, ends in time too).
QCoro::Task<> awaitSignInAnswer(ReplyHolder& reply, std::chrono::milliseconds timeout) {
  const bool inTime = co_await detail::waitForReply(reply.get(), timeout, false);
  if (!inTime) {
    if (reply) reply->abort();
    throw AuthError(AuthErrorKind::Network, lateAnswerText());
  }
  if (!reply) throw AuthError(AuthErrorKind::Network, networkFailureText(nullptr));
}

// Valid JSON that is not an object, such as [], gives nothing too, so callers can look up members
// without checking.
std::optional<Json> parseObject(const QByteArray& body) {
  try {
    Json value = json::parse(body);
    if (value.is_object()) return value;
  } catch (const FormatError&) {
  }
  return std::nullopt;
}

// A missing member and one that is not a string both give the empty text, which callers take as
// absent.
QString textMember(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

QCoro::Task<Json> callCognitoApi(QNetworkAccessManager* network, QString endpoint, QString target, Json body,
                                 std::chrono::milliseconds timeout) {
  QNetworkRequest request{QUrl(endpoint)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amz-json-1.1"));
  request.setRawHeader("X-Amz-Target", target.toLatin1());
  ReplyHolder reply(network->post(request, QByteArray::fromStdString(body.dump())));
  co_await awaitSignInAnswer(reply, timeout);

  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray data = reply->readAll();
  // toInt gives 0 for a missing attribute, which means that no HTTP answer arrived.
  if (status == 0) throw AuthError(AuthErrorKind::Network, networkFailureText(reply.get()));
  const auto answer = parseObject(data);
  if (status >= 200 && status < 300) {
    if (!answer) throw AuthError(AuthErrorKind::Network, QStringLiteral("The sign-in service sent an unreadable answer."));
    co_return *answer;
  }
  QString type = answer ? textMember(*answer, "__type") : QString();
  // The header may carry more after a colon; only the part before it is the name.
  if (type.isEmpty()) type = QString::fromLatin1(reply->rawHeader("x-amzn-ErrorType")).section(QLatin1Char(':'), 0, 0);
  // Keeps what follows the last #: "service#NotAuthorizedException" becomes
  // "NotAuthorizedException", and a name without # stays whole.
  type = type.section(QLatin1Char('#'), -1);
  QString message = answer ? textMember(*answer, "message") : QString();
  if (message.isEmpty() && answer) message = textMember(*answer, "Message");
  // Without an exception name the answer is not taken as the service's own, so it counts as a
  // network failure.
  if (type.isEmpty()) {
    throw AuthError(AuthErrorKind::Network,
                    QStringLiteral("The sign-in service answered with status %1.").arg(status));
  }
  if (message.isEmpty()) message = type;
  throw AuthError(AuthError::kindOfServiceType(type), message, type);
}

QCoro::Task<Json> postOAuthForm(QNetworkAccessManager* network, QString url, QByteArray form,
                                std::chrono::milliseconds timeout) {
  QNetworkRequest request{QUrl(url)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  ReplyHolder reply(network->post(request, form));
  co_await awaitSignInAnswer(reply, timeout);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const auto answer = parseObject(reply->readAll());
  if (status == 0) throw AuthError(AuthErrorKind::Network, networkFailureText(reply.get()));
  if (status >= 200 && status < 300 && answer) co_return *answer;
  if (answer && answer->contains("error")) {
    const QString error = textMember(*answer, "error");
    const QString description = textMember(*answer, "error_description");
    // Both values go into one arg call, so a %1 inside the server's text is not replaced. With the
    // error invalid_grant and no description the message ends in "(invalid_grant)".
    throw AuthError(AuthErrorKind::Refused,
                    QStringLiteral("The sign-in was refused (%1)%2")
                        .arg(error, description.isEmpty() ? QString() : QStringLiteral(": ") + description),
                    error);
  }
  // Also reached by a 2xx answer whose body is not a JSON object.
  throw AuthError(AuthErrorKind::Network, QStringLiteral("The sign-in service answered with status %1.").arg(status));
}

}  // namespace brenk
