#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

#include "brenk_common/api/path_segment.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// The few requests that bypass the shared REST client send one plain request with the signed-in
// session's access token: no retries, no operation name, no request logging.

// Gives the raw text of the current session's access token, or raises the session's failure.
using AccessTokenSource = std::function<QCoro::Task<QString>()>;

// The process-wide source the sign-in layer installs (none: requests fail with a StateError).
void setSessionAccessTokenSource(AccessTokenSource source);
QCoro::Task<QString> sessionAccessToken();

// The service's API base address the direct requests go to (the configured one unless set).
void setDirectRequestBaseUrl(std::optional<QString> baseUrl);
QString directRequestBaseUrl();


struct DirectResponse {
  int status = 0;
  QByteArray body;
};

// Sends `method` to `url` with "Authorization: Bearer <token>" and "Content-Type:
// application/json", and `body` JSON-encoded when given. Any HTTP status is a response; a failure
// to connect or the time limit raises an Error with the network's text.
QCoro::Task<DirectResponse> sendDirect(QByteArray method, QUrl url, QString accessToken,
                                       std::optional<Json> body = std::nullopt,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace brenk
