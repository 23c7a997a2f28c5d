#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/json.h"

// The conventions every typed client of the REST back end follows. A typed client derives from
// `ApiClient`, builds each URL with `url({...})` and reads replies with the `reply::` helpers,
// so an operation is: build the URL, send through the wrapper, read the reply.

namespace brenk {

// Base of the typed clients: holds the signed-in user's wrapper (shared, never owned alone nor
// disposed) and the API base address. A client keeps no other state; callers make one whenever
// they need it. Every request helper copies the wrapper into the call, so an operation that is
// still running may outlive the client object; operations build their URL before the first
// co_await and touch no member after it.
class ApiClient {
 public:
  // `baseUrl` defaults to the configured API base address. A null wrapper is refused.
  explicit ApiClient(std::shared_ptr<brenk::HttpClientWrapper> http, std::optional<QString> baseUrl = std::nullopt);
  virtual ~ApiClient() = default;

  const std::shared_ptr<brenk::HttpClientWrapper>& http() const { return http_; }
  const QString& baseUrl() const { return baseUrl_; }

  // `serviceUrl` on this client's base address.
  QString url(std::initializer_list<PathPart> parts, const ApiQuery& query = {}) const;

 protected:
  // Each sends once through the wrapper (its retry policy and time-out); `operationName` empty
  // means none (the wrapper then names the request by method and path).
  QCoro::Task<brenk::HttpResponse> get(QString url, QString operationName = {}) const;
  QCoro::Task<brenk::HttpResponse> post(QString url, brenk::HttpBody body, QString operationName = {}) const;
  QCoro::Task<brenk::HttpResponse> put(QString url, brenk::HttpBody body, QString operationName = {}) const;
  QCoro::Task<brenk::HttpResponse> patch(QString url, brenk::Json body, QString operationName = {}) const;
  QCoro::Task<brenk::HttpResponse> del(QString url, QString operationName = {},
                                       std::optional<brenk::Json> body = std::nullopt) const;
  QCoro::Task<brenk::HttpResponse> multipartPost(QString url, QMap<QString, QString> fields,
                                                 brenk::MultipartPartsFunction files) const;

 private:
  std::shared_ptr<brenk::HttpClientWrapper> http_;
  QString baseUrl_;
};

// Reading replies. Unless an operation says otherwise:
// - an empty body is "no value"; any other body is JSON (malformed text: FormatError);
// - a result that is one record needs a JSON object: no value or another kind is a TypeError
//   (the request has acted all the same);
// - a list is read from a named key of the reply object or from a top-level list: missing or null
//   gives an empty list, another kind is a TypeError, entries that are not objects are skipped,
//   the rest are read in the reply's order;
// - a count is a JSON number truncated to an integer; missing or null gives the fallback;
// - an operation without a result does not read the body.
namespace reply {

std::optional<brenk::Json> decode(const brenk::HttpResponse& response);
// The decoded body as an object; no value or another kind: TypeError naming `what`.
brenk::Json object(const brenk::HttpResponse& response, std::string_view what);
// Raises TypeError unless `value` is an object.
const brenk::Json& requireObject(const std::optional<brenk::Json>& value, std::string_view what);

// The reply object read with `read`.
template <typename Reader>
auto record(const brenk::HttpResponse& response, Reader read, std::string_view what) {
  return read(object(response, what));
}
// As `record`, but an empty body gives none.
template <typename Reader>
auto optionalRecord(const brenk::HttpResponse& response, Reader read, std::string_view what)
    -> std::optional<decltype(read(std::declval<const brenk::Json&>()))> {
  const auto value = decode(response);
  if (!value) return std::nullopt;
  return read(requireObject(value, what));
}

// The entries of a JSON list that are objects, read with `read`; anything that is not a list
// (other than none or null, which give an empty list) is a TypeError.
template <typename T, typename Reader>
QList<T> objectsOf(const brenk::Json* list, Reader read, std::string_view what) {
  QList<T> out;
  if (!list || list->is_null()) return out;
  if (!list->is_array()) {
    throw brenk::TypeError(QStringLiteral("%1: expected a List, got %2")
                               .arg(QString::fromUtf8(what.data(), qsizetype(what.size())),
                                    brenk::json::kindName(*list)));
  }
  for (const brenk::Json& entry : *list) {
    if (entry.is_object()) out.push_back(read(entry));
  }
  return out;
}
// The list under `key` of `object`.
template <typename T, typename Reader>
QList<T> listAt(const brenk::Json& object, std::string_view key, Reader read) {
  return objectsOf<T>(brenk::json::find(object, key), read, key);
}
// A top-level list; an empty body gives an empty list.
template <typename T, typename Reader>
QList<T> list(const brenk::HttpResponse& response, Reader read, std::string_view what) {
  const auto value = decode(response);
  return objectsOf<T>(value ? &*value : nullptr, read, what);
}
// A top-level list whose every entry must be an object; anything else is a TypeError.
template <typename T, typename Reader>
QList<T> strictList(const brenk::HttpResponse& response, Reader read, std::string_view what) {
  const auto value = decode(response);
  const QString context = QString::fromUtf8(what.data(), qsizetype(what.size()));
  if (!value || !value->is_array()) {
    throw brenk::TypeError(
        QStringLiteral("%1: expected a List, got %2").arg(context, value ? brenk::json::kindName(*value) : "null"));
  }
  QList<T> out;
  for (const brenk::Json& entry : *value) {
    if (!entry.is_object()) {
      throw brenk::TypeError(QStringLiteral("%1: expected a Map entry, got %2").arg(context, brenk::json::kindName(entry)));
    }
    out.push_back(read(entry));
  }
  return out;
}

// A number under `key` truncated to an integer; missing or null gives `fallback`.
qint64 count(const brenk::Json& object, std::string_view key, qint64 fallback);
// A number under `key` as a real; missing or null gives `fallback`.
double number(const brenk::Json& object, std::string_view key, double fallback);

}  // namespace reply

// An instrumented call: times the request, logs it with LogUtils::logApiCall (endpoint, method,
// duration, success as `isSuccess` says, status), reads the reply with `read`, and on any failure
// of the request or of the reading reports it once with CentralizedErrorHandler::handleApiError
// (endpoint, error, duration) and raises that very error again.
template <typename T>
QCoro::Task<T> instrumentedCall(QString endpoint, QString method, std::function<QCoro::Task<brenk::HttpResponse>()> send,
                                std::function<T(const brenk::HttpResponse&)> read,
                                std::function<bool(int)> isSuccess = {}) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto elapsed = [start] { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start); };
  std::exception_ptr failure;
  std::optional<T> result;
  try {
    const brenk::HttpResponse response = co_await send();
    const bool success = isSuccess ? isSuccess(response.statusCode)
                                   : (response.statusCode >= 200 && response.statusCode <= 299);
    brenk::LogUtils::logApiCall(endpoint, method, elapsed(), success, response.statusCode);
    result.emplace(read(response));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    brenk::CentralizedErrorHandler::instance().handleApiError(endpoint, failure, std::nullopt, std::nullopt, elapsed());
    std::rethrow_exception(failure);
  }
  // A fresh value: returning a named local from a coroutine can free it twice.
  co_return T(std::move(*result));
}

}  // namespace brenk
