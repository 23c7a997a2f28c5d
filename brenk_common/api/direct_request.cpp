#include "brenk_common/api/direct_request.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/api/one_shot_body.h"
#include "brenk_common/api/reply_deadlines.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

AccessTokenSource& tokenSourceSlot() {
  static AccessTokenSource source;
  return source;
}

std::optional<QString>& baseUrlSlot() {
  static std::optional<QString> url;
  return url;
}

}  // namespace

void setSessionAccessTokenSource(AccessTokenSource source) { tokenSourceSlot() = std::move(source); }

QCoro::Task<QString> sessionAccessToken() {
  const AccessTokenSource source = tokenSourceSlot();
  if (!source) throw StateError(QStringLiteral("No signed-in session to take an access token from"));
  co_return co_await source();
}

void setDirectRequestBaseUrl(std::optional<QString> baseUrl) { baseUrlSlot() = std::move(baseUrl); }

QString directRequestBaseUrl() {
  QString url = baseUrlSlot() ? *baseUrlSlot() : Config::apiBaseUrl();
  while (url.endsWith(QLatin1Char('/'))) url.chop(1);
  return url;
}

QCoro::Task<DirectResponse> sendDirect(QByteArray method, QUrl url, QString accessToken, std::optional<Json> body,
                                       std::chrono::milliseconds timeout) {
  QNetworkRequest request(url);
  request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
  request.setRawHeader("Content-Type", "application/json");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  const QByteArray payload = body ? json::dump(*body) : QByteArray();
  // A POST, PUT or PATCH without a body still states its length: servers refuse one that says nothing.
  const bool sendsContent = method == "POST" || method == "PUT" || method == "PATCH";
  if (!body && sendsContent) request.setHeader(QNetworkRequest::ContentLengthHeader, 0);

  // One manager per request: these requests are rare, and no connection outlives them.
  NetworkAccessManager network;
  QNetworkReply* reply = nullptr;
  if (method == "POST" || method == "PATCH") {
    // Sent once: Qt would send the write again on its own after a connection that closed early.
    auto once = std::make_unique<OneShotBody>(payload);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::ContentLengthHeader, once->size());
    reply = network.sendCustomRequest(request, method, once.get());
    once.release()->setParent(reply);
  } else {
    reply = body || sendsContent ? network.sendCustomRequest(request, method, payload)
                                 : network.sendCustomRequest(request, method);
  }
  std::unique_ptr<QNetworkReply> owner(reply);
  bool timedOut = false;
  // The time limit comes from the deadlines every network wait uses (dropped before the reply).
  std::unique_ptr<ReplyDeadlines::Deadline> deadline;
  if (timeout.count() > 0) {
    deadline = ReplyDeadlines::global().arm(timeout, [reply, &timedOut] {
      timedOut = true;
      reply->abort();
    });
  }
  co_await qCoro(reply).waitForFinished();
  deadline.reset();

  if (timedOut) {
    throw Error(QStringLiteral("Request to %1 timed out after %2 ms")
                    .arg(url.toString(QUrl::RemoveQuery), QString::number(timeout.count())));
  }
  // A reply that broke off (a short body, a reset) is a failure, never a shorter answer.
  const int status = detail::completeStatusOf(reply);
  co_return DirectResponse{status, reply->readAll()};
}

}  // namespace brenk
