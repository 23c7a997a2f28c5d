#pragma once

#include <QList>
#include <QVBoxLayout>
#include <QWidget>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/customer_quote.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/quotes/quote_tab_parts.h"

namespace kestrova {

// The quotes made for the customer of one assessment, in the service's order: the count and a
// hint on how quotes are made, then one row per quote (title and status pill; customer and
// e-mail; revision, amount and, for a declined quote with a reason, an error mark). A row opens
// "/assessments/{id}/customer-quotes/{quote id}" with "summary" and "assessment" as extras.
// Loading shows a spinner, a failure the error with "Retry"; a reload keeps the rows on show.
class CustomerQuotesTab : public QWidget {
  Q_OBJECT

 public:
  CustomerQuotesTab(brenk::ProviderContainer& container, brenk::Assessment assessment, QWidget* parent = nullptr);

  // Where a row opens its quote (the router of the run by default).
  void setPush(QuoteTabPush push) { push_ = std::move(push); }
  // The rows on show, in order (empty while loading, on error or for no quotes).
  const QList<QWidget*>& rows() const { return rows_; }
  void openQuote(const brenk::CustomerQuoteSummary& quote);

 private:
  void showState(const brenk::AsyncValue<QList<brenk::CustomerQuoteSummary>>& value);
  void clearBody();
  QWidget* makeRow(const brenk::CustomerQuoteSummary& quote, QWidget* parent);

  brenk::ProviderContainer& container_;
  brenk::Assessment assessment_;
  QuoteTabPush push_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* body_ = nullptr;
  QList<QWidget*> rows_;
  brenk::ProviderSubscription subscription_;
};

}  // namespace kestrova
