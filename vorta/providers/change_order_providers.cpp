/*
 * Loads the change orders of a project and the detail of a single one, and applies a change order
 * on request. The first build and refresh() share load(), so both fetch the list the same way.
 * Applying does not edit the list locally: it sends the request and then reloads everything from
 * the service.
 */
#include "vorta/providers/change_order_providers.h"

#include <QPointer>

#include "vorta/providers/module_session.h"
#include "vorta/services/change_order_api.h"

using namespace brenk;

namespace vorta {

QCoro::Task<ChangeOrderList> ChangeOrdersNotifier::build(Ref& ref) { return load(ref); }

QCoro::Task<ChangeOrderList> ChangeOrdersNotifier::load(Ref& ref) {
  // Copied first, so the member is not needed once the coroutine has suspended.
  const QString projectId = projectId_;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
  const ChangeOrderApi api(http);
  const ChangeOrderList orders = co_await api.list(projectId);
  co_return ChangeOrderList(orders);
}

QCoro::Task<> ChangeOrdersNotifier::refresh() {
  Ref& session = ref();
  // The loader is passed as a callable, which lets reloadWith decide when the fetch starts.
  return reloadWith([this, &session] { return load(session); });
}

QCoro::Task<> ChangeOrdersNotifier::applyChangeOrder(QString customerQuoteId) {
  QPointer<ChangeOrdersNotifier> self(this);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const ChangeOrderApi api(http);
  co_await api.apply(customerQuoteId);
  // The change order is already applied at this point; without a notifier there is just no list
  // left to reload.
  if (!self) co_return;
  QCoro::Task<> reloading = self->refresh();
  co_await std::move(reloading);
}

const ControllerProviderFamily<ChangeOrdersNotifier, QString> changeOrdersProvider(
    QStringLiteral("changeOrdersProvider"),
    [](const QString& projectId) { return std::make_unique<ChangeOrdersNotifier>(projectId); }, Lifetime::KeepAlive);

const FutureProviderFamily<ChangeOrderDetail, QString> changeOrderDetailProvider(
    QStringLiteral("changeOrderDetailProvider"),
    [](Ref& ref, const QString& customerQuoteId) -> QCoro::Task<ChangeOrderDetail> {
      const QString quoteId = customerQuoteId;
      const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
      const ChangeOrderApi api(http);
      const ChangeOrderDetail detail = co_await api.detail(quoteId);
      co_return ChangeOrderDetail(detail);
    },
    Lifetime::KeepAlive);

}  // namespace vorta
