/*
 * Loads the list of API keys and keeps it in step with creating and revoking. The first build and
 * each refresh go through loadKeys(), which logs and reports a failure before raising it. Creating
 * and revoking call the service first and then patch the list instead of reloading it, so a failed
 * call reaches the caller and leaves the list as it was.
 */
#include "kestrova/services/providers/api_keys_provider.h"

#include <QPointer>

#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/clock.h"
#include "kestrova/services/providers/service_calls.h"

using namespace brenk;

namespace kestrova {

namespace {

const QString kApiKeysContext = QStringLiteral("apiKeysProvider");

// Data to change: neither loading nor failed.
bool showsData(const AsyncValue<ApiKeysState>& value) {
  // All three are asked, so a value kept beside a running reload or an error does not count as
  // data to patch.
  return value.hasValue() && !value.isLoading() && !value.hasError();
}

}  // namespace

// Leaving the list out keeps the current keys, while giving an empty list removes them all.
ApiKeysState ApiKeysState::copyWith(std::optional<QList<ApiKeyView>> newKeys) const {
  return ApiKeysState{newKeys ? std::move(*newKeys) : keys};
}

QCoro::Task<ApiKeysState> ApiKeysNotifier::build(Ref&) {
  QCoro::Task<ApiKeysState> loading = loadKeys();
  const ApiKeysState loaded = co_await std::move(loading);
  co_return ApiKeysState(loaded);
}

QCoro::Task<ApiKeysState> ApiKeysNotifier::loadKeys() {
  ProviderContainer* holders = &container();
  std::exception_ptr failure;
  ApiKeysState loaded;
  try {
    const auto http = co_await readSharedClient(*holders);
    const ApiKeysApi api(http);
    loaded.keys = co_await api.listApiKeys();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Failed to load API keys: ") + errorText(failure));
    CentralizedErrorHandler::instance().handleException(failure, kApiKeysContext);
    // Raised again so that the load ends as failed; returning here would pass off an empty list as
    // a successful answer.
    std::rethrow_exception(failure);
  }
  co_return ApiKeysState(loaded);
}

QCoro::Task<> ApiKeysNotifier::refresh() {
  return reloadWith([this] { return loadKeys(); });
}

QCoro::Task<ApiKeyCreateResponse> ApiKeysNotifier::createApiKey(QString name, QStringList scopes,
                                                                DateTime expiresAt) {
  // The notifier may be gone by the time the service answers, so its state is read only after this
  // pointer is checked.
  QPointer<ApiKeysNotifier> self(this);
  ProviderContainer* holders = &container();
  const auto http = co_await readSharedClient(*holders);
  const ApiKeysApi api(http);
  const ApiKeyCreateResponse created = co_await api.createApiKey(name, scopes, expiresAt);
  // The list current now, which a refresh may have replaced meanwhile.
  if (self && showsData(state())) {
    QList<ApiKeyView> keys = state().valueOrNull()->keys;
    keys.prepend(created.apiKey);
    setState(AsyncValue<ApiKeysState>::data(state().valueOrNull()->copyWith(keys)));
  }
  // Returned even if the list could not be patched, because the key has been created by now.
  co_return ApiKeyCreateResponse(created);
}

QCoro::Task<> ApiKeysNotifier::revokeApiKey(ApiKeyView key) {
  QPointer<ApiKeysNotifier> self(this);
  ProviderContainer* holders = &container();
  const QString keyId = key.keyId;
  const auto http = co_await readSharedClient(*holders);
  const ApiKeysApi api(http);
  co_await api.revokeApiKey(keyId);
  if (!self || !showsData(state())) co_return;
  // Taken once, when the call has succeeded, from the local clock in UTC; it is not a time
  // reported by the service.
  const DateTime revokedAt = Clock::global().now().toUtc();
  QList<ApiKeyView> keys = state().valueOrNull()->keys;
  // Works on a copy, which setState then publishes whole. If a refresh has meanwhile dropped the
  // key, no entry matches and the list keeps its contents.
  for (ApiKeyView& listed : keys) {
    if (listed.keyId != keyId) continue;
    listed.status = ApiKeyStatus::revoked;
    listed.revokedAt = revokedAt;
  }
  setState(AsyncValue<ApiKeysState>::data(state().valueOrNull()->copyWith(keys)));
}

const ControllerProvider<ApiKeysNotifier> apiKeysProvider(QStringLiteral("apiKeysProvider"),
                                                          [] { return std::make_unique<ApiKeysNotifier>(); });

}  // namespace kestrova
