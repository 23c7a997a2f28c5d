/*
 * Fetches one stored prompt by name over REST and parses the reply into a `Prompt`. The base
 * address loses its trailing slashes once, in the constructor, before request addresses are built
 * on it.
 */
#include "brenk_common/ai/prompts_api.h"

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"

namespace brenk {

PromptsApi::PromptsApi(std::shared_ptr<HttpClientWrapper> http, std::optional<QString> apiBaseUrl)
    : http_(std::move(http)), apiBaseUrl_(apiBaseUrl ? *apiBaseUrl : Config::apiBaseUrl()) {
  // Tests the member because the parameter has already been moved from.
  if (!http_) throw ArgumentError(QStringLiteral("PromptsApi needs a REST client"));
  while (apiBaseUrl_.endsWith(QLatin1Char('/'))) apiBaseUrl_.chop(1);
}

QCoro::Task<Prompt> PromptsApi::getByName(QString name) const {
  if (name.isEmpty()) throw ArgumentError(QStringLiteral("The prompt name must not be empty"));
  // The local reference keeps the client alive during the wait; after it, the code no longer
  // touches this object.
  const auto http = http_;
  const QString url = serviceUrl(apiBaseUrl_, {"prompts", PathId(name, "The prompt name")});
  const HttpResponse response = co_await http->get(url, QStringLiteral("getPrompt"));
  const std::optional<Json> body = response.json();
  if (!body || !body->is_object()) {
    throw TypeError(QStringLiteral("The prompt reply is not an object: ") +
                    (body ? json::kindName(*body) : QStringLiteral("null")));
  }
  Prompt prompt = Prompt::fromJson(*body);
  co_return std::decay_t<decltype(prompt)>(prompt);
}

}  // namespace brenk
