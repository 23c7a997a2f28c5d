/*
 * Converts one row of a quote request list from JSON and back, as a plain value with no nested
 * records and no field map.
 */
#include "brenk_common/models/quote_request_summary.h"

#include "brenk_common/models/json_readers.h"

namespace brenk {

QuoteRequestSummary QuoteRequestSummary::fromJson(const Json& json) {
  QuoteRequestSummary s;
  s.id = json::uidOrId(json, "quoteRequests");
  s.title = json::optionalString(json, "title").value_or(QString());
  s.status = quoteRequestStatusFromString(json::optionalString(json, "status"));
  s.createdAt = json::dateTextOrNow(json, "createdAt");
  // With no count in the JSON the field is 0, so a missing count and a real zero look the same
  // afterwards; 2.9 is kept as 2.
  s.contractorCount = json::optionalTruncatedInt(json, "contractorCount").value_or(0);
  s.submittedCount = json::optionalTruncatedInt(json, "submittedCount").value_or(0);
  s.appliedContractorQuoteUID = json::optionalString(json, "appliedContractorQuoteUID");
  return s;
}

Json QuoteRequestSummary::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["title"] = title.toStdString();
  out["status"] = toWire(status).toStdString();
  out["createdAt"] = createdAt.toUtc().toIso8601().toStdString();
  // Both counts are written even when 0, unlike the empty lists of a full QuoteRequest, which are
  // left out.
  out["contractorCount"] = contractorCount;
  out["submittedCount"] = submittedCount;
  json::putString(out, "appliedContractorQuoteUID", appliedContractorQuoteUID);
  return out;
}

}  // namespace brenk
