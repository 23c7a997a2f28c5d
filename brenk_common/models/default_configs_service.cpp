// The country defaults' look-up on the service.

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/api_error.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/config.h"
#include "brenk_common/models/default_configs.h"
#include "brenk_common/providers/http_client_provider.h"

namespace brenk {

QCoro::Task<std::shared_ptr<HttpClientWrapper>> DefaultConfigs::getSharedHttpClient() {
  co_return co_await sharedHttpClient();
}

QCoro::Task<std::optional<DefaultConfigs>> DefaultConfigs::getByCountry(QString country,
                                                                        std::shared_ptr<HttpClientWrapper> httpClient) {
  // The look-up of the shared client is awaited only when the caller passed none, so a given
  // client is used as it is.
  if (!httpClient) httpClient = co_await getSharedHttpClient();
  // The code goes into the path as one encoded segment, so no text can reach another path.
  const QString url = apiUrl({"default-configs", PathId(country, "The country code")});
  std::optional<HttpResponse> response;
  std::exception_ptr failure;
  try {
    response = co_await httpClient->get(url, QStringLiteral("getDefaultConfigs"));
  } catch (...) {
    failure = std::current_exception();
  }
  // The saved exception is thrown again inside a nested try so that its type can be tested. An
  // ApiError with the code HTTP_404 ends the call with an empty result. Another code, or another
  // kind of exception, drops out of the handlers and is rethrown below, so the caller gets the
  // original failure.
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const ApiError& e) {
      if (e.code() == QStringLiteral("HTTP_404")) co_return std::nullopt;
    } catch (...) {
    }
    std::rethrow_exception(failure);
  }
  const std::optional<Json> body = response->json();
  // A JSON array, text or null is refused just like a missing body; only the last word of the
  // message tells them apart.
  if (!body || !body->is_object()) {
    throw TypeError(QStringLiteral("The country defaults answer is not an object but %1")
                        .arg(body ? json::kindName(*body) : QStringLiteral("empty")));
  }
  co_return DefaultConfigs::fromJson(*body);
}

}  // namespace brenk
