/*
 * Runs address searches and lets only the newest one write the state. Each search takes a number,
 * waits for the service and compares its number with the counter before it sets anything. The
 * provider hands in the current service and builds a new controller when that changes.
 */
#include "kestrova/services/providers/go_api_controller.h"

#include <QPointer>
#include <exception>

#include "brenk_common/error/errors.h"
#include "kestrova/services/providers/go_api_service_provider.h"

using namespace brenk;

namespace kestrova {

GoApiOperationState GoApiOperationState::copyWith(std::optional<QList<Address>> newAddresses,
                                                  std::optional<QString> newError) const {
  GoApiOperationState next;
  // An empty list counts as given, so a search without hits replaces the earlier addresses.
  next.addresses = newAddresses ? std::move(newAddresses) : addresses;
  next.error = std::move(newError);
  return next;
}

GoApiController::GoApiController(std::shared_ptr<GoApiService> service)
    : StateController(GoApiOperationState()), service_(std::move(service)) {}

QCoro::Task<QList<Address>> GoApiController::searchAddresses(QString query) {
  const quint64 search = ++latestSearch_;
  if (!service_) {
    setState(state().copyWith(std::nullopt, QStringLiteral("Go API service not available")));
    co_return QList<Address>{};
  }
  // Clears the last error but keeps the old addresses while the search runs.
  setState(state().copyWith());
  QPointer<GoApiController> self(this);
  // Keeps the service alive through the wait, even if the controller is destroyed.
  const std::shared_ptr<GoApiService> service = service_;
  std::exception_ptr failure;
  QList<Address> found;
  try {
    QCoro::Task<QList<Address>> call = service->addressSearch(query);
    found = co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  // A controller made again meanwhile, or a newer search started: the state is not ours.
  const bool latest = self && self->latestSearch_ == search;
  // If search 1 fails while the counter stands at 2, the state stays untouched but its caller
  // still gets the failure.
  if (failure) {
    if (latest) self->setState(self->state().copyWith(std::nullopt, errorText(failure)));
    std::rethrow_exception(failure);
  }
  if (latest) self->setState(self->state().copyWith(found, std::nullopt));
  co_return QList<Address>(found);
}

const StateControllerProvider<GoApiController> goApiControllerProvider(
    QStringLiteral("goApiControllerProvider"),
    [](Ref& ref) {
      const AsyncValue<std::shared_ptr<GoApiService>> client = ref.watch(goApiServiceProvider);
      std::shared_ptr<GoApiService> service;
      // A client being reloaded counts as missing, even if an earlier value is still there.
      if (!client.isLoading() && !client.hasError() && client.hasValue()) service = *client.valueOrNull();
      return std::make_unique<GoApiController>(std::move(service));
    },
    Lifetime::KeepAlive);

}  // namespace kestrova
