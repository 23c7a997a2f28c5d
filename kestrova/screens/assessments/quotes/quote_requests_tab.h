#pragma once

#include <QCoroTask>
#include <QList>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/quote_request_summary.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/quotes/quote_tab_parts.h"

namespace kestrova {

// The quote requests of one assessment: the beta banner, then the count with a hint on how
// requests are made and one row per request (title and OPEN/CLOSED pill; contractors and
// submissions; an "Actions" menu with "Close" while open and "Delete"). A row opens
// "/assessments/{id}/quotes/{request id}" with "summary" and "assessment" as extras. Close and
// delete ask first and go on only on the confirming button; their result is a toast.
class QuoteRequestsTab : public QWidget {
  Q_OBJECT

 public:
  QuoteRequestsTab(brenk::ProviderContainer& container, brenk::Assessment assessment, QWidget* parent = nullptr);

  void setPush(QuoteTabPush push) { push_ = std::move(push); }
  const QList<QWidget*>& rows() const { return rows_; }
  // The "Actions" menu of a request ("Close" only while it is open, then "Delete").
  QMenu* actionsMenu(const brenk::QuoteRequestSummary& request, QWidget* parent);
  void openRequest(const brenk::QuoteRequestSummary& request);
  QCoro::Task<> closeRequest(brenk::QuoteRequestSummary request);
  QCoro::Task<> deleteRequest(brenk::QuoteRequestSummary request);

 private:
  void showState(const brenk::AsyncValue<QList<brenk::QuoteRequestSummary>>& value);
  QWidget* makeRow(const brenk::QuoteRequestSummary& request, QWidget* parent);

  brenk::ProviderContainer& container_;
  brenk::Assessment assessment_;
  QuoteTabPush push_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* body_ = nullptr;
  QList<QWidget*> rows_;
  brenk::ProviderSubscription subscription_;
};

}  // namespace kestrova
