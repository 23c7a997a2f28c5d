/*
 * Gives typed REST clients a shared base: address building, request forwarding and helpers for
 * reading JSON replies. A request method copies the wrapper's reference into a free coroutine,
 * which makes the call. The `reply` helpers then take the response from raw body to checked object
 * to single numbers, throwing a TypeError when the body is not an object.
 */
#include "brenk_common/api/api_client.h"

#include <QUrl>

#include "brenk_common/api/api_error.h"
#include "brenk_common/api/path_segment.h"
#include "brenk_common/config.h"


namespace brenk {

ApiClient::ApiClient(std::shared_ptr<HttpClientWrapper> http, std::optional<QString> baseUrl)
    : http_(std::move(http)), baseUrl_(baseUrl.value_or(Config::apiBaseUrl())) {
  // Checks the member, as the parameter was moved from. With the slashes cut below, "host/api//"
  // and "host/api" give the same addresses.
  if (!http_) throw ArgumentError(QStringLiteral("a typed client needs the REST client"));
  while (baseUrl_.endsWith(QLatin1Char('/'))) baseUrl_.chop(1);
}

QString ApiClient::url(std::initializer_list<PathPart> parts, const ApiQuery& query) const {
  return serviceUrl(baseUrl_, parts, query);
}

namespace {
// Each request holds its own reference to the wrapper.
QCoro::Task<HttpResponse> sendGet(std::shared_ptr<HttpClientWrapper> http, QString url, QString op) {
  co_return co_await http->get(std::move(url), std::move(op));
}
QCoro::Task<HttpResponse> sendPost(std::shared_ptr<HttpClientWrapper> http, QString url, HttpBody body, QString op) {
  co_return co_await http->post(std::move(url), std::move(body), std::move(op));
}
QCoro::Task<HttpResponse> sendPut(std::shared_ptr<HttpClientWrapper> http, QString url, HttpBody body, QString op) {
  // The wrapper's `put` takes the operation name before the body, unlike its `post` and `patch`.
  co_return co_await http->put(std::move(url), std::move(op), std::move(body));
}
QCoro::Task<HttpResponse> sendPatch(std::shared_ptr<HttpClientWrapper> http, QString url, Json body, QString op) {
  co_return co_await http->patch(std::move(url), std::move(body), std::move(op));
}
QCoro::Task<HttpResponse> sendDelete(std::shared_ptr<HttpClientWrapper> http, QString url, QString op,
                                     std::optional<Json> body) {
  // Here the wrapper wants the body before the name, the reverse of this helper's own order.
  co_return co_await http->del(std::move(url), std::move(body), std::move(op));
}
QCoro::Task<HttpResponse> sendMultipart(std::shared_ptr<HttpClientWrapper> http, QString url,
                                        QMap<QString, QString> fields, MultipartPartsFunction files) {
  // The wrapper's multipart call takes no operation name, so none is accepted here.
  co_return co_await http->multipartPost(std::move(url), std::move(fields), std::move(files));
}
}  // namespace

QCoro::Task<HttpResponse> ApiClient::get(QString url, QString operationName) const {
  // A plain function, not a coroutine: `http_` is copied before it returns, so the task does not
  // need this object afterwards. The methods below work the same way.
  return sendGet(http_, std::move(url), std::move(operationName));
}
QCoro::Task<HttpResponse> ApiClient::post(QString url, HttpBody body, QString operationName) const {
  return sendPost(http_, std::move(url), std::move(body), std::move(operationName));
}
QCoro::Task<HttpResponse> ApiClient::put(QString url, HttpBody body, QString operationName) const {
  return sendPut(http_, std::move(url), std::move(body), std::move(operationName));
}
QCoro::Task<HttpResponse> ApiClient::patch(QString url, Json body, QString operationName) const {
  return sendPatch(http_, std::move(url), std::move(body), std::move(operationName));
}
QCoro::Task<HttpResponse> ApiClient::del(QString url, QString operationName, std::optional<Json> body) const {
  return sendDelete(http_, std::move(url), std::move(operationName), std::move(body));
}
QCoro::Task<HttpResponse> ApiClient::multipartPost(QString url, QMap<QString, QString> fields,
                                                   MultipartPartsFunction files) const {
  return sendMultipart(http_, std::move(url), std::move(fields), std::move(files));
}

namespace reply {

std::optional<Json> decode(const HttpResponse& response) {
  // An empty body becomes no value instead of reaching the parser; `requireObject` later reports
  // it as "got null".
  if (response.body.isEmpty()) return std::nullopt;
  return response.json();
}

// Returns a reference into `value`, so the caller must keep the optional alive while using it; the
// result for a temporary is gone after the full expression.
const Json& requireObject(const std::optional<Json>& value, std::string_view what) {
  if (!value || !value->is_object()) {
    throw TypeError(QStringLiteral("%1: expected a Map, got %2")
                        .arg(QString::fromUtf8(what.data(), qsizetype(what.size())),
                             value ? json::kindName(*value) : QStringLiteral("null")));
  }
  return *value;
}

Json object(const HttpResponse& response, std::string_view what) {
  const auto value = decode(response);
  // `value` is a local, so the object is copied out by the return type before it goes.
  return requireObject(value, what);
}

qint64 count(const Json& object, std::string_view key, qint64 fallback) {
  // Read as a double first to check the type and presence; once it has a value, `raw` below cannot
  // be null.
  const auto value = json::optionalDouble(object, key);
  if (!value) return fallback;
  const Json* raw = json::find(object, key);
  // Integers are read again directly because a double is exact only up to 2^53: 9007199254740993
  // would come back as 9007199254740992.
  if (raw->is_number_integer()) return raw->get<qint64>();
  // Fractions are cut toward zero, so 2.9 counts as 2 and -2.9 as -2.
  return static_cast<qint64>(*value);
}

double number(const Json& object, std::string_view key, double fallback) {
  return json::optionalDouble(object, key).value_or(fallback);
}

}  // namespace reply

}  // namespace brenk
