#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/address.h"
#include "brenk_common/providers/providers.h"
#include "kestrova/services/api/go_api_service.h"

namespace kestrova {

// What the address fields show of the last search: its error and its addresses (none before
// the first success).
struct GoApiOperationState {
  std::optional<QString> error;
  std::optional<QList<brenk::Address>> addresses;

  // The addresses are replaced only when a list is given; the error always (left out: cleared).
  GoApiOperationState copyWith(std::optional<QList<brenk::Address>> newAddresses = std::nullopt,
                               std::optional<QString> newError = std::nullopt) const;
};

// Address completion: runs one search and keeps what the latest query answered.
class GoApiController : public brenk::StateController<GoApiOperationState> {
 public:
  // Without a service every search answers an empty list and the error
  // "Go API service not available".
  explicit GoApiController(std::shared_ptr<GoApiService> service);

  // The addresses of `query` (sent unchanged). Each caller gets its own query's answer or
  // failure; the state shows only the answer of the latest search started, so a slower earlier
  // query that finishes last changes neither the list nor the error.
  QCoro::Task<QList<brenk::Address>> searchAddresses(QString query);

  bool hasService() const { return service_ != nullptr; }

 private:
  std::shared_ptr<GoApiService> service_;
  quint64 latestSearch_ = 0;
};

// One for the run, made again (with a fresh state) whenever the address-search client changes;
// without a client yet (loading or failed) the controller has no service.
extern const brenk::StateControllerProvider<GoApiController> goApiControllerProvider;

}  // namespace kestrova
