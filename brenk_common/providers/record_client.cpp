/*
 * Resolves the shared HTTP client through a replaceable reader function, falling back to the
 * container's httpClientProvider when none is installed.
 */
#include "brenk_common/providers/record_client.h"

#include "brenk_common/config.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/providers/http_client_provider.h"

namespace brenk {

namespace {
RecordClientReader& readerSlot() {
  static RecordClientReader reader;
  return reader;
}
}  // namespace

// Installing an empty function brings the default reader back.
void setRecordClientReader(RecordClientReader reader) { readerSlot() = std::move(reader); }

QCoro::Task<std::shared_ptr<HttpClientWrapper>> reachRecordClient() {
  ProviderContainer& container = globalProviderContainer();
  // Copied before the wait, so installing another reader meanwhile cannot destroy the function
  // that is still running.
  RecordClientReader reader = readerSlot();
  if (!reader) {
    reader = [](ProviderContainer& holders) { return holders.future(httpClientProvider); };
  }
  std::shared_ptr<HttpClientWrapper> client = co_await reader(container);
  if (!client) throw StateError(QStringLiteral("No authenticated client is available"));
  co_return client;
}

}  // namespace brenk
