#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/json.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// The requests of the holders that talk to the service without a typed client of their own
// (quotes, tickets, the file library): the typed-client conventions (addresses, encoded
// identifiers, reply readers) over the signed-in user's wrapper.
class ServiceCalls : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;
  using brenk::ApiClient::del;
  using brenk::ApiClient::get;
  using brenk::ApiClient::patch;
  using brenk::ApiClient::post;
  using brenk::ApiClient::put;
};

// The shared client for an operation, read once through the client holder (not watched).
QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> readSharedClient(brenk::ProviderContainer& container);

}  // namespace kestrova
