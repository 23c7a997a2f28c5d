#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/date_time.h"
#include "kestrova/services/api/api_keys_api.h"

namespace kestrova {

// The user's personal API keys in the service's order, keys created since the last load first.
// Only the listed views: the full text of a new key is never part of the state.
struct ApiKeysState {
  QList<ApiKeyView> keys;

  ApiKeysState copyWith(std::optional<QList<ApiKeyView>> newKeys = std::nullopt) const;
};

// The keys of the security settings. Creations and revocations change the list in place, without
// loading it again. Every operation reads the shared client once (not watched).
class ApiKeysNotifier : public brenk::AsyncController<ApiKeysState> {
 public:
  // The first load; a failure is logged, reported and becomes the holder's error.
  QCoro::Task<ApiKeysState> build(brenk::Ref& ref) override;
  // Loads again through loading; a failure becomes the error value and is not raised.
  QCoro::Task<> refresh();
  // The reply carries the full key, for the one time it is shown. The new key's view goes first
  // in the list when the holder shows data; a failure reaches the caller, the list unchanged.
  QCoro::Task<ApiKeyCreateResponse> createApiKey(QString name, QStringList scopes, brenk::DateTime expiresAt);
  // Marks every listed key with that id revoked (now, in UTC) where it stands; a failure reaches
  // the caller, the list unchanged.
  QCoro::Task<> revokeApiKey(ApiKeyView key);

 private:
  QCoro::Task<ApiKeysState> loadKeys();
};

// Dropped when no screen watches it.
extern const brenk::ControllerProvider<ApiKeysNotifier> apiKeysProvider;

}  // namespace kestrova
