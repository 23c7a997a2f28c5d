#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/change_order.h"

namespace vorta {

// A project's change orders: accepted revisions of customer quotes, named by the quote's id.
class ChangeOrderApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // The reply object's "changeOrders" (absent or null: none).
  QCoro::Task<QList<brenk::ChangeOrderSummary>> list(QString projectId) const;
  QCoro::Task<brenk::ChangeOrderDetail> detail(QString customerQuoteId) const;
  // Sends the body text "{}"; the reply is not read.
  QCoro::Task<> apply(QString customerQuoteId) const;
};

}  // namespace vorta
