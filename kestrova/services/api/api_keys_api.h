#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

enum class ApiKeyStatus { active, revoked, expired, unknown };

// "active", "revoked" or "expired"; any other text, none or null give unknown.
ApiKeyStatus apiKeyStatusFromString(const std::optional<QString>& text);
// "ApiKeyStatus.active"
QString toString(ApiKeyStatus status);

// A personal API key as listed; it never holds the secret, only its leading characters.
struct ApiKeyView {
  QString keyId;
  QString prefix;
  QString name;
  QStringList scopes;
  brenk::DateTime createdAt;
  brenk::DateTime expiresAt;
  ApiKeyStatus status = ApiKeyStatus::unknown;
  std::optional<brenk::DateTime> lastUsedAt;
  std::optional<brenk::DateTime> revokedAt;

  // "keyId", "prefix", "name", "createdAt" and "expiresAt" are required; scopes that are not
  // texts are dropped; a "status" of another kind than text is a TypeError.
  static ApiKeyView fromJson(const brenk::Json& json);
};

// The one reply that carries the full key. The key is a secret: kept by nobody, never logged.
struct ApiKeyCreateResponse {
  QString key;
  ApiKeyView apiKey;

  static ApiKeyCreateResponse fromJson(const brenk::Json& json);
};

// The user's personal API keys: list, create and revoke.
class ApiKeysApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // GET "/go-api/api-keys" ("listApiKeys"): the objects of "apiKeys".
  QCoro::Task<QList<ApiKeyView>> listApiKeys() const;
  // POST "/go-api/api-keys" ("createApiKey") with {"name", "scopes", "expiresAt" in UTC}.
  QCoro::Task<ApiKeyCreateResponse> createApiKey(QString name, QStringList scopes, brenk::DateTime expiresAt) const;
  // DELETE "/go-api/api-keys/{keyId}" ("revokeApiKey").
  QCoro::Task<> revokeApiKey(QString keyId) const;
};

}  // namespace kestrova
