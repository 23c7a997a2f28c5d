/*
 * Waits for the client holder's future and returns the shared pointer it yields; a failure of that
 * future reaches the caller.
 */
#include "kestrova/services/providers/service_calls.h"

#include "brenk_common/providers/http_client_provider.h"

namespace kestrova {

QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> readSharedClient(brenk::ProviderContainer& container) {
  auto client = co_await container.future(brenk::httpClientControllerProvider);
  co_return std::shared_ptr<brenk::HttpClientWrapper>(client);
}

}  // namespace kestrova
