/*
 * Waits for the shared HTTP client and wraps it in a GoApiService; a failure to get the client
 * becomes this provider's own failure, with no text added.
 */
#include "kestrova/services/providers/go_api_service_provider.h"

#include "brenk_common/providers/http_client_provider.h"

using namespace brenk;

namespace kestrova {

const FutureProvider<std::shared_ptr<GoApiService>> goApiServiceProvider(
    QStringLiteral("goApiServiceProvider"), [](Ref& ref) -> QCoro::Task<std::shared_ptr<GoApiService>> {
      const std::shared_ptr<HttpClientWrapper> client = co_await ref.watchFuture(httpClientControllerProvider);
      co_return std::make_shared<GoApiService>(client);
    });

}  // namespace kestrova
