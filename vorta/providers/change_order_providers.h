#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/models/change_order.h"
#include "brenk_common/providers/providers.h"

namespace vorta {

using ChangeOrderList = QList<brenk::ChangeOrderSummary>;

// A project's change orders.
class ChangeOrdersNotifier : public brenk::AsyncController<ChangeOrderList> {
 public:
  explicit ChangeOrdersNotifier(QString projectId) : projectId_(std::move(projectId)) {}

  QCoro::Task<ChangeOrderList> build(brenk::Ref& ref) override;
  // Loading, then the list or the failure.
  QCoro::Task<> refresh();
  // Applies the change order of the customer quote to its project, then reloads the list; a
  // failed apply reaches the caller without a reload.
  QCoro::Task<> applyChangeOrder(QString customerQuoteId);

 private:
  QCoro::Task<ChangeOrderList> load(brenk::Ref& ref);
  QString projectId_;
};

// Keyed by project id and by customer quote id; kept for the run.
extern const brenk::ControllerProviderFamily<ChangeOrdersNotifier, QString> changeOrdersProvider;
extern const brenk::FutureProviderFamily<brenk::ChangeOrderDetail, QString> changeOrderDetailProvider;

}  // namespace vorta
