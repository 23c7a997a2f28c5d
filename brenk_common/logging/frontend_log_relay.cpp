/*
 * Connects the log buffer to the HTTP log endpoint for as long as a session is set. setSession()
 * drops the former client, builds a new one and attaches a callback to the buffer. The buffer
 * calls it with a batch; sendBatch() then fetches a token, posts the records as one JSON array and
 * answers true only for a 2xx status. On false the buffer decides whether to try again or keep the
 * records.
 */
#include "brenk_common/logging/frontend_log_relay.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/api_error.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/api/http_response.h"
#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"

namespace brenk {

FrontendLogRelay::FrontendLogRelay(Options options) : options_(std::move(options)) {}
FrontendLogRelay::FrontendLogRelay() : FrontendLogRelay(Options{}) {}
FrontendLogRelay::~FrontendLogRelay() { dispose(); }

OpenObserveLoggingService& FrontendLogRelay::buffer() const {
  return options_.buffer ? *options_.buffer : OpenObserveLoggingService::instance();
}

QString FrontendLogRelay::endpoint() const {
  const QString base = options_.apiBaseUrl.isEmpty() ? Config::apiBaseUrl() : options_.apiBaseUrl;
  return serviceUrl(base, {"logs", "frontend"});
}

void FrontendLogRelay::dispose() {
  // The sender goes first, so that the buffer starts no further batch on a client that is about to
  // be deleted.
  buffer().detachRelaySender();
  if (client_) client_->deleteLater();
  client_.clear();
}

void FrontendLogRelay::setSession(std::shared_ptr<LogRelaySession> session) {
  dispose();
  client_ = new NetworkAccessManager(this);
  if (!session) return;
  const QString user = session->userId();
  // Records collected while another user was signed in are not theirs to send.
  if (lastUserId_ && *lastUserId_ != user) buffer().discardBuffered();
  // dispose() and a null session leave this value alone: user A, signed out, then A again keeps
  // the buffered records, while A followed by B drops them.
  lastUserId_ = user;
  QPointer<QNetworkAccessManager> client = client_;
  QPointer<OpenObserveLoggingService> target = &buffer();
  const QString url = endpoint();
  const auto timeout = options_.timeout;
  // The callback holds copies and guarded pointers and no plain this, so a batch under way can
  // outlive both the relay and the session that started it.
  buffer().attachRelaySender([client, session, url, timeout, target](std::vector<Json> batch) {
    return sendBatch(client, session, url, timeout, std::move(batch), target);
  });
}

QCoro::Task<bool> FrontendLogRelay::sendBatch(QPointer<QNetworkAccessManager> client,
                                              std::shared_ptr<LogRelaySession> session, QString url,
                                              std::chrono::milliseconds timeout, std::vector<Json> batch,
                                              QPointer<OpenObserveLoggingService> buffer) {
  std::exception_ptr failure;
  try {
    const std::optional<QString> token = co_await session->getAccessToken();
    if (!token || token->isEmpty()) throw StateError(QStringLiteral("no access token"));
    // Checked only after the token has arrived, because dispose() may have closed the client
    // during that wait.
    if (!client) throw StateError(QStringLiteral("the log relay's client is closed"));
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    const QString email = session->email();
    if (!email.isEmpty()) request.setRawHeader("X-User-Email", email.toUtf8());
    Json array = Json::array();
    for (auto& record : batch) array.push_back(std::move(record));
    QPointer<QNetworkReply> reply = client->post(request, json::dump(array));
    const bool inTime = co_await detail::waitForReply(reply, timeout, false);
    if (!inTime) {
      if (reply) {
        reply->abort();
        reply->deleteLater();
      }
      throw TimeoutFailure(QStringLiteral("no answer within %1 ms").arg(timeout.count()));
    }
    // The reply can be deleted during the wait, for instance together with its client, which
    // leaves the guarded pointer null.
    if (!reply) throw SocketFailure(QStringLiteral("The connection was closed"), false);
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status code no HTTP answer came, so this counts as a connection failure and not as
    // a rejection.
    if (!status.isValid()) throw detail::socketFailureOf(reply);
    const int code = status.toInt();
    if (code >= 200 && code <= 299) co_return true;
    QString text = HttpResponse::decodeBody(reply->readAll(), QString::fromLatin1(reply->rawHeader("Content-Type")));
    if (text.size() > 200) text = text.left(200) + QStringLiteral("…");
    qDebug().noquote() << QStringLiteral("[FrontendLogRelay] send rejected: HTTP %1 ").arg(code) + text;
    co_return false;
  } catch (...) {
    failure = std::current_exception();
  }
  if (session->isSignedOutFailure(failure)) {
    qDebug().noquote() << QStringLiteral("[FrontendLogRelay] user signed out — detaching sender");
    // Retrying cannot help a signed-out user. The buffer looks for a sender before each attempt,
    // so detaching it also ends the retries of this batch.
    if (buffer) buffer->detachRelaySender();
    co_return false;
  }
  qDebug().noquote() << QStringLiteral("[FrontendLogRelay] send failed: ") + errorText(failure);
  co_return false;
}

}  // namespace brenk
