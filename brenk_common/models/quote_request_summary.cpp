#include "brenk_common/models/quote_request_summary.h"

#include <cmath>

#include "brenk_common/utils/clock.h"

namespace brenk {

namespace {

qint64 count(const Json& json, std::string_view key) {
  const Json* v = json::find(json, key);
  if (!v) return 0;
  if (v->is_number_integer()) return v->get<qint64>();
  return static_cast<qint64>(std::trunc(json::requireDouble(json, key)));
}

}  // namespace

QuoteRequestSummary QuoteRequestSummary::fromJson(const Json& json) {
  json::requireObject(json, "quoteRequests");
  QuoteRequestSummary s;
  auto id = json::optionalString(json, "uid");
  if (!id) id = json::optionalString(json, "id");
  s.id = id.value_or(QString());
  s.title = json::optionalString(json, "title").value_or(QString());
  s.status = quoteRequestStatusFromString(json::optionalString(json, "status"));
  const auto created = SkeletonModel::parseDateTime(json::optionalString(json, "createdAt"));
  s.createdAt = created ? *created : Clock::global().now();
  s.contractorCount = count(json, "contractorCount");
  s.submittedCount = count(json, "submittedCount");
  s.appliedContractorQuoteUID = json::optionalString(json, "appliedContractorQuoteUID");
  return s;
}

Json QuoteRequestSummary::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["title"] = title.toStdString();
  out["status"] = toWire(status).toStdString();
  out["createdAt"] = createdAt.toUtc().toIso8601().toStdString();
  out["contractorCount"] = contractorCount;
  out["submittedCount"] = submittedCount;
  json::putString(out, "appliedContractorQuoteUID", appliedContractorQuoteUID);
  return out;
}

}  // namespace brenk
