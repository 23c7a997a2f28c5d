#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <deque>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/utils/clock.h"

namespace testsupport {

// An unsigned token whose payload is `payloadJson`.
inline QString makeToken(const QByteArray& payloadJson) {
  const auto opts = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
  return QString::fromLatin1(QByteArray(R"({"alg":"none","typ":"JWT"})").toBase64(opts) + '.' +
                             payloadJson.toBase64(opts) + ".c2ln");
}

// A token that expires `secondsLeft` after the global clock's now.
inline QString tokenExpiringIn(qint64 secondsLeft, const QByteArray& subject = "user-1") {
  const qint64 exp = brenk::Clock::global().now().millisecondsSinceEpoch() / 1000 + secondsLeft;
  return makeToken(R"({"sub":")" + subject + R"(","exp":)" + QByteArray::number(exp) + "}");
}

// Hands out scripted tokens and counts the calls; an empty script yields no token.
class ScriptedTokenSource : public brenk::TokenSource {
 public:
  std::deque<std::optional<QString>> cached;     // answers without forceRefresh
  std::deque<std::optional<QString>> refreshed;  // answers with forceRefresh
  bool failRefresh = false;
  int cachedCalls = 0;
  int refreshCalls = 0;

  QCoro::Task<std::optional<QString>> getAccessToken(bool forceRefresh) override {
    auto& script = forceRefresh ? refreshed : cached;
    ++(forceRefresh ? refreshCalls : cachedCalls);
    if (forceRefresh && failRefresh) throw brenk::Error(QStringLiteral("refresh token expired"));
    if (script.empty()) co_return std::nullopt;
    const std::optional<QString> token = script.front();
    if (script.size() > 1) script.pop_front();
    // A fresh value: returning a named local from a coroutine can release it twice.
    co_return std::optional<QString>(token);
  }
};

}  // namespace testsupport
