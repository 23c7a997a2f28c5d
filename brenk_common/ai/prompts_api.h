#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/prompt.h"

namespace brenk {

// The stored prompts of the service.
class PromptsApi {
 public:
  // `apiBaseUrl` defaults to the configured API base address.
  explicit PromptsApi(std::shared_ptr<HttpClientWrapper> http, std::optional<QString> apiBaseUrl = std::nullopt);

  // GET "/go-api/prompts/{name}" ("getPrompt"), the name as one path segment. An empty or
  // non-object body is a TypeError; the client's failures pass on.
  QCoro::Task<Prompt> getByName(QString name) const;

 private:
  std::shared_ptr<HttpClientWrapper> http_;
  QString apiBaseUrl_;
};

}  // namespace brenk
