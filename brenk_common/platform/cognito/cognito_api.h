#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <chrono>

#include "brenk_common/utils/json.h"

namespace brenk {

// One call of the service's JSON protocol: POST of a JSON body to `endpoint` with
// "X-Amz-Target: <target>" and "Content-Type: application/x-amz-json-1.1". Gives the answer's
// JSON object. A service error ({"__type", "message"}) raises AuthError of its kind; no answer,
// a time-out or an answer that is not JSON raises AuthError (Network). Nothing is logged.
QCoro::Task<Json> callCognitoApi(QNetworkAccessManager* network, QString endpoint, QString target, Json body,
                                 std::chrono::milliseconds timeout);

// POST of a form to the hosted sign-in's token endpoint; gives the JSON answer or raises
// AuthError (Refused for an OAuth error answer, Network otherwise).
QCoro::Task<Json> postOAuthForm(QNetworkAccessManager* network, QString url, QByteArray form,
                                std::chrono::milliseconds timeout);

}  // namespace brenk
