/*
 * Lists, creates and revokes API keys over HTTP and turns the JSON replies into typed values.
 * Requests build a path and body, and the fromJson() functions read the replies through the small
 * helpers at the top. Required fields and wrong kinds fail with an exception, while an unfamiliar
 * status or a missing optional date is accepted, so such a key can still be listed.
 */
#include "kestrova/services/api/api_keys_api.h"

namespace kestrova {

using brenk::Json;
namespace json = brenk::json;

namespace {

brenk::DateTime requireDateTime(const Json& object, std::string_view key) {
  return brenk::DateTime::parse(json::requireString(object, key));
}

// Only a missing text gives none; a text that is there is parsed just like a required date.
std::optional<brenk::DateTime> optionalDate(const Json& object, std::string_view key) {
  const auto text = json::optionalString(object, key);
  if (!text) return std::nullopt;
  return brenk::DateTime::parse(*text);
}

// A missing list counts as empty, but a value of another kind throws. ["read", 7, "write"] gives
// "read" and "write".
QStringList textsOf(const Json& object, std::string_view key) {
  QStringList out;
  const Json* list = json::find(object, key);
  if (!list) return out;
  if (!list->is_array()) {
    throw brenk::TypeError(QStringLiteral("%1: expected a List, got %2")
                               .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), json::kindName(*list)));
  }
  for (const Json& entry : *list) {
    if (entry.is_string()) out.push_back(QString::fromStdString(entry.get<std::string>()));
  }
  return out;
}

}  // namespace

// The comparison is exact: "Active" gives unknown.
ApiKeyStatus apiKeyStatusFromString(const std::optional<QString>& text) {
  if (!text) return ApiKeyStatus::unknown;
  if (*text == QLatin1String("active")) return ApiKeyStatus::active;
  if (*text == QLatin1String("revoked")) return ApiKeyStatus::revoked;
  if (*text == QLatin1String("expired")) return ApiKeyStatus::expired;
  return ApiKeyStatus::unknown;
}

// Not the reverse of apiKeyStatusFromString(): "ApiKeyStatus.active" read back there gives
// unknown.
QString toString(ApiKeyStatus status) {
  switch (status) {
    case ApiKeyStatus::active:
      return QStringLiteral("ApiKeyStatus.active");
    case ApiKeyStatus::revoked:
      return QStringLiteral("ApiKeyStatus.revoked");
    case ApiKeyStatus::expired:
      return QStringLiteral("ApiKeyStatus.expired");
    case ApiKeyStatus::unknown:
      break;
  }
  return QStringLiteral("ApiKeyStatus.unknown");
}

ApiKeyView ApiKeyView::fromJson(const Json& json) {
  json::requireObject(json, "apiKey");
  ApiKeyView view;
  view.keyId = json::requireString(json, "keyId");
  view.prefix = json::requireString(json, "prefix");
  view.name = json::requireString(json, "name");
  view.scopes = textsOf(json, "scopes");
  view.createdAt = requireDateTime(json, "createdAt");
  view.expiresAt = requireDateTime(json, "expiresAt");
  view.status = apiKeyStatusFromString(json::optionalString(json, "status"));
  view.lastUsedAt = optionalDate(json, "lastUsedAt");
  view.revokedAt = optionalDate(json, "revokedAt");
  return view;
}

ApiKeyCreateResponse ApiKeyCreateResponse::fromJson(const Json& json) {
  json::requireObject(json, "apiKey reply");
  const Json* view = json::find(json, "apiKey");
  // Checked by hand because the view is dereferenced below.
  if (!view) throw brenk::TypeError(QStringLiteral("apiKey: expected a Map, got null"));
  return ApiKeyCreateResponse{json::requireString(json, "key"), ApiKeyView::fromJson(*view)};
}

QCoro::Task<QList<ApiKeyView>> ApiKeysApi::listApiKeys() const {
  const QString address = url({"api-keys"});
  const auto response = co_await get(address, QStringLiteral("listApiKeys"));
  const Json body = brenk::reply::object(response, "api keys");
  co_return brenk::reply::listAt<ApiKeyView>(body, "apiKeys", ApiKeyView::fromJson);
}

// The arguments are taken by value, since a coroutine's reference parameters could dangle once it
// has been suspended.
QCoro::Task<ApiKeyCreateResponse> ApiKeysApi::createApiKey(QString name, QStringList scopes,
                                                           brenk::DateTime expiresAt) const {
  const QString address = url({"api-keys"});
  Json body = Json::object();
  body["name"] = name.toStdString();
  body["scopes"] = json::fromStringList(scopes);
  // Converted first, so 14:00 at +02:00 is sent as 12:00 UTC.
  body["expiresAt"] = expiresAt.toUtc().toIso8601().toStdString();
  const auto response = co_await post(address, body, QStringLiteral("createApiKey"));
  co_return ApiKeyCreateResponse::fromJson(brenk::reply::object(response, "api key"));
}

QCoro::Task<> ApiKeysApi::revokeApiKey(QString keyId) const {
  const QString address = url({"api-keys", brenk::PathId(keyId, "keyId")});
  co_await del(address, QStringLiteral("revokeApiKey"));
}

}  // namespace kestrova
