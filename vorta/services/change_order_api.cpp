/*
 * Lists a project's change orders, reads one and applies one. Each method builds the address from
 * checked path ids, awaits the request and, except for `apply`, parses the reply into models.
 */
#include "vorta/services/change_order_api.h"

using namespace brenk;

namespace vorta {

// The id is taken by value: a coroutine keeps its own copy while suspended, whereas a reference
// could dangle. The API object itself must outlive the task.
QCoro::Task<QList<ChangeOrderSummary>> ChangeOrderApi::list(QString projectId) const {
  const QString address = url({"pm", "projects", PathId(projectId, "project id"), "change-orders"});
  const HttpResponse response = co_await get(address, QStringLiteral("listChangeOrders"));
  const Json object = reply::object(response, "change orders");
  co_return reply::listAt<ChangeOrderSummary>(object, "changeOrders", &ChangeOrderSummary::fromJson);
}

QCoro::Task<ChangeOrderDetail> ChangeOrderApi::detail(QString customerQuoteId) const {
  const QString address = url({"customer-quotes", PathId(customerQuoteId, "customer quote id"), "change-order"});
  const HttpResponse response = co_await get(address, QStringLiteral("getChangeOrder"));
  co_return reply::record(response, &ChangeOrderDetail::fromJson, "change order");
}

QCoro::Task<> ChangeOrderApi::apply(QString customerQuoteId) const {
  const QString address = url({"customer-quotes", PathId(customerQuoteId, "customer quote id"), "apply-change-order"});
  co_await post(address, HttpBody(QStringLiteral("{}")), QStringLiteral("applyChangeOrder"));
}

}  // namespace vorta
