/*
 * Turns JSON about quotes into records and back, and exposes the same fields as maps of
 * unconverted values. Parsing runs from the outside in: a request reads its contractor quotes
 * through records::readRecords, each quote reads its lines the same way, and an error in one line
 * ends the outermost fromJson with no partial result. toJson walks the same tree, while toMap
 * hands out the nested shared pointers, so an edit through a map entry changes the nested record
 * itself. The model headers included here complete the types that quote_request.h only
 * forward-declares, as the record templates need.
 */
#include "brenk_common/models/quote_request.h"

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/json_readers.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/record_links.h"

namespace brenk {

QuoteLine QuoteLine::fromJson(const Json& json) {
  QuoteLine l(json::uidOrId(json, "quoteLines"));
  // The second key is read only when the first gives none: {"sourceLineItemId": "L4"} alone yields
  // "L4". With neither key the field is empty text, not an unset optional.
  auto source = json::optionalString(json, "sourceLineItemUID");
  if (!source) source = json::optionalString(json, "sourceLineItemId");
  l.sourceLineItemId = source.value_or(QString());
  l.unitPrice = json::optionalDouble(json, "unitPrice");
  l.quantity = json::optionalDouble(json, "quantity");
  l.totalPrice = json::optionalDouble(json, "totalPrice");
  l.notes = json::optionalString(json, "notes");
  return l;
}

Json QuoteLine::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  // Written even when empty, and under this key whichever one it was read from; fromJson finds it
  // again through its fallback.
  out["sourceLineItemId"] = sourceLineItemId.toStdString();
  json::putValue(out, "unitPrice", unitPrice);
  json::putValue(out, "quantity", quantity);
  json::putValue(out, "totalPrice", totalPrice);
  json::putString(out, "notes", notes);
  return out;
}

// All six keys are in the map whatever is set, an unset optional being an invalid QVariant, so
// test the value and not the presence of the key.
FieldMap QuoteLine::toMap() const {
  return FieldMap{{QStringLiteral("id"), id},
                  {QStringLiteral("sourceLineItemId"), sourceLineItemId},
                  {QStringLiteral("unitPrice"), records::variantOf(unitPrice)},
                  {QStringLiteral("quantity"), records::variantOf(quantity)},
                  {QStringLiteral("totalPrice"), records::variantOf(totalPrice)},
                  {QStringLiteral("notes"), records::variantOf(notes)}};
}

ContractorQuote ContractorQuote::fromJson(const Json& json) {
  ContractorQuote q(json::uidOrId(json, "contractorQuotes"));
  q.contractorName = json::optionalString(json, "contractorName").value_or(QString());
  q.contractorEmail = json::optionalString(json, "contractorEmail");
  // An absent status is passed on as none, so contractorQuoteStatusFromString decides that case,
  // not the member's default.
  q.status = contractorQuoteStatusFromString(json::optionalString(json, "status"));
  q.submittedAt = json::optionalDateText(json, "submittedAt");
  q.appliedAt = json::optionalDateText(json, "appliedAt");
  q.totalAmount = json::optionalDouble(json, "totalAmount");
  q.notes = json::optionalString(json, "notes");
  q.quoteLines = records::readRecords<QuoteLine>(json, "quoteLines");
  return q;
}

Json ContractorQuote::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["contractorName"] = contractorName.toStdString();
  json::putString(out, "contractorEmail", contractorEmail);
  out["status"] = toWire(status).toStdString();
  json::putDateTime(out, "submittedAt", submittedAt);
  json::putDateTime(out, "appliedAt", appliedAt);
  json::putValue(out, "totalAmount", totalAmount);
  json::putString(out, "notes", notes);
  // An empty list writes no key, and readRecords turns the absent key back into an empty list, so
  // a quote without lines survives the round trip.
  records::putRecords(out, "quoteLines", quoteLines);
  return out;
}

// The status stays an enumeration value where toJson writes its wire text, and an empty quoteLines
// is a valid QVariant holding an empty list.
FieldMap ContractorQuote::toMap() const {
  return FieldMap{{QStringLiteral("id"), id},
                  {QStringLiteral("contractorName"), contractorName},
                  {QStringLiteral("contractorEmail"), records::variantOf(contractorEmail)},
                  {QStringLiteral("status"), QVariant::fromValue(status)},
                  {QStringLiteral("submittedAt"), records::variantOf(submittedAt)},
                  {QStringLiteral("appliedAt"), records::variantOf(appliedAt)},
                  {QStringLiteral("totalAmount"), records::variantOf(totalAmount)},
                  {QStringLiteral("notes"), records::variantOf(notes)},
                  {QStringLiteral("quoteLines"), records::variantOf(quoteLines)}};
}

QuoteRequest QuoteRequest::fromJson(const Json& json) {
  QuoteRequest r(json::uidOrId(json, "quote request"));
  r.title = json::optionalString(json, "title").value_or(QString());
  r.notes = json::optionalString(json, "notes");
  r.status = quoteRequestStatusFromString(json::optionalString(json, "status"));
  // The two times fall back separately, each by its own call, so when both are missing they need
  // not be equal.
  r.createdAt = json::dateTextOrNow(json, "createdAt");
  r.updatedAt = json::dateTextOrNow(json, "updatedAt");
  r.files = records::readRecords<AssessmentFile>(json, "files");
  r.images = records::readRecords<AssessmentImage>(json, "images");
  // A null counts as absent here: {"scopeLineItems": null, "lineItems": [a, b]} reads two items,
  // while "scopeLineItems": [] beside the same list reads none.
  r.lineItems = records::readRecords<LineItem>(json, json::find(json, "scopeLineItems") ? "scopeLineItems" : "lineItems");
  r.contractorQuotes = records::readRecords<ContractorQuote>(json, "contractorQuotes");
  return r;
}

Json QuoteRequest::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["title"] = title.toStdString();
  json::putString(out, "notes", notes);
  out["status"] = toWire(status).toStdString();
  out["createdAt"] = createdAt.toUtc().toIso8601().toStdString();
  out["updatedAt"] = updatedAt.toUtc().toIso8601().toStdString();
  records::putRecords(out, "files", files);
  records::putRecords(out, "images", images);
  // Goes out as "lineItems" even when it came in as "scopeLineItems"; fromJson accepts that key
  // when the other is absent.
  records::putRecords(out, "lineItems", lineItems);
  records::putRecords(out, "contractorQuotes", contractorQuotes);
  return out;
}

FieldMap QuoteRequest::toMap() const {
  return FieldMap{{QStringLiteral("id"), id},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("notes"), records::variantOf(notes)},
                  {QStringLiteral("status"), QVariant::fromValue(status)},
                  {QStringLiteral("createdAt"), QVariant::fromValue(createdAt)},
                  {QStringLiteral("updatedAt"), QVariant::fromValue(updatedAt)},
                  {QStringLiteral("files"), records::variantOf(files)},
                  {QStringLiteral("images"), records::variantOf(images)},
                  {QStringLiteral("lineItems"), records::variantOf(lineItems)},
                  {QStringLiteral("contractorQuotes"), records::variantOf(contractorQuotes)}};
}

}  // namespace brenk
