#pragma once

#include "brenk_common/models/enums/quote_request_status.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

// One row of an assessment's list of quote requests (the counts come from the service).
struct QuoteRequestSummary {
  QString id;  // from "uid", else "id"
  QString title;
  QuoteRequestStatus status = QuoteRequestStatus::open;
  DateTime createdAt;
  qint64 contractorCount = 0;
  qint64 submittedCount = 0;
  std::optional<QString> appliedContractorQuoteUID;

  // A missing or empty "createdAt" reads as the time of reading (Clock::global()); the counts
  // take any JSON number, truncated toward zero.
  static QuoteRequestSummary fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::QuoteRequestSummary>)
