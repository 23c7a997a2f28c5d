#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/quote_request.h"
#include "kestrova/services/api/api_client.h"

namespace kestrova {

// What a new customer quote or quote request holds: the chosen line items in choice order,
// optional notes and the attached assessment files and photos.
struct QuoteDraft {
  QString title;
  QStringList lineItemIds;
  std::optional<QString> notes;      // sent only when not empty
  QStringList assessmentFileIds;     // sent only when not empty
  QStringList assessmentImageIds;    // sent only when not empty
};

// Quotes of an assessment's scope of works: quotes to customers (create, then send) and
// requests to contractors (create).
class QuotesApi : public ApiClient {
 public:
  using ApiClient::ApiClient;

  // POST assessments/<id>/customer-quotes with "title", "customerName", "customerEmail" (when
  // not empty), "lineItemUIDs", "notes", "assessmentFileUIDs", "assessmentImageUIDs"; the new
  // quote's "uid".
  QCoro::Task<QString> createCustomerQuote(QString assessmentId, QuoteDraft draft, QString customerName,
                                           std::optional<QString> customerEmail) const;
  // POST customer-quotes/<id>/send without a body; the answer's "link", "" when it has none.
  QCoro::Task<QString> sendCustomerQuote(QString quoteId) const;
  // POST assessments/<id>/quote-requests; the new request: the answer's "uid" ("" when absent),
  // the given title and notes, OPEN, created and updated now.
  QCoro::Task<brenk::QuoteRequest> createQuoteRequest(QString assessmentId, QuoteDraft draft) const;
};

}  // namespace kestrova
