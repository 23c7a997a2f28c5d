/*
 * Converts customer quotes and their list rows to and from JSON, and a quote also into a field
 * map. Both readers take the id first and then share readCommon for the fields the two types have
 * in common; the full quote goes on to its notes, tax rate, link and lists of records. The writers
 * are separate, so a new shared field has to be added to readCommon, to both toJson methods and to
 * CustomerQuote::toMap.
 */
#include "brenk_common/models/customer_quote.h"

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/json_readers.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/record_links.h"

namespace brenk {

namespace {

// The fields a quote and its list row share, in the quote's key order.
template <typename Quote>
void readCommon(Quote& q, const Json& json) {
  // The two types have no common base that holds these fields, so the template relies on equal
  // member names; a shared field must be spelled alike in both.
  q.title = json::optionalString(json, "title").value_or(QString());
  // Assigned even when "status" is absent, so the converter's answer to an empty optional decides
  // the status then, not the member's default.
  q.status = customerQuoteStatusFromString(json::optionalString(json, "status"));
  q.customerName = json::optionalString(json, "customerName").value_or(QString());
  q.customerEmail = json::optionalString(json, "customerEmail");
  q.revision = json::optionalTruncatedInt(json, "revision").value_or(1);
  q.totalAmount = json::optionalDouble(json, "totalAmount");
  q.currency = json::optionalString(json, "currency");
  // Without a date each read takes a new time, so two reads of the same JSON can differ in
  // createdAt.
  q.createdAt = json::dateTextOrNow(json, "createdAt");
  q.sentAt = json::optionalDateText(json, "sentAt");
  q.respondedAt = json::optionalDateText(json, "respondedAt");
  q.declineReason = json::optionalString(json, "declineReason");
}

}  // namespace

CustomerQuote CustomerQuote::fromJson(const Json& json) {
  CustomerQuote q(json::uidOrId(json, "customer quote"));
  readCommon(q, json);
  q.notes = json::optionalString(json, "notes");
  q.taxRate = json::optionalDouble(json, "taxRate");
  q.link = json::optionalString(json, "link");
  // Reading the lists needs the complete record types, which the header only forward-declares;
  // hence the includes above.
  q.lineItems = records::readRecords<LineItem>(json, "lineItems");
  q.files = records::readRecords<AssessmentFile>(json, "files");
  q.images = records::readRecords<AssessmentImage>(json, "images");
  return q;
}

Json CustomerQuote::toJson() const {
  Json out = Json::object();
  // Written as "id" whichever of "uid" and "id" it was read from; fromJson accepts both.
  out["id"] = id.toStdString();
  out["title"] = title.toStdString();
  json::putString(out, "notes", notes);
  out["status"] = toWire(status).toStdString();
  out["customerName"] = customerName.toStdString();
  json::putString(out, "customerEmail", customerEmail);
  out["revision"] = revision;
  json::putValue(out, "totalAmount", totalAmount);
  json::putString(out, "currency", currency);
  json::putValue(out, "taxRate", taxRate);
  // Converted to UTC first, so the text names the same instant whatever zone the value was held
  // in: 10:00 at +02:00 is written as 08:00 UTC.
  out["createdAt"] = createdAt.toUtc().toIso8601().toStdString();
  json::putDateTime(out, "sentAt", sentAt);
  json::putDateTime(out, "respondedAt", respondedAt);
  json::putString(out, "declineReason", declineReason);
  json::putString(out, "link", link);
  records::putRecords(out, "lineItems", lineItems);
  records::putRecords(out, "files", files);
  records::putRecords(out, "images", images);
  return out;
}

// Holds a key for every field, set or not, and keeps the status and createdAt as typed values
// where toJson writes texts.
FieldMap CustomerQuote::toMap() const {
  return FieldMap{{QStringLiteral("id"), id},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("notes"), records::variantOf(notes)},
                  {QStringLiteral("status"), QVariant::fromValue(status)},
                  {QStringLiteral("customerName"), customerName},
                  {QStringLiteral("customerEmail"), records::variantOf(customerEmail)},
                  {QStringLiteral("revision"), revision},
                  {QStringLiteral("totalAmount"), records::variantOf(totalAmount)},
                  {QStringLiteral("currency"), records::variantOf(currency)},
                  {QStringLiteral("taxRate"), records::variantOf(taxRate)},
                  {QStringLiteral("createdAt"), QVariant::fromValue(createdAt)},
                  {QStringLiteral("sentAt"), records::variantOf(sentAt)},
                  {QStringLiteral("respondedAt"), records::variantOf(respondedAt)},
                  {QStringLiteral("declineReason"), records::variantOf(declineReason)},
                  {QStringLiteral("link"), records::variantOf(link)},
                  {QStringLiteral("lineItems"), records::variantOf(lineItems)},
                  {QStringLiteral("files"), records::variantOf(files)},
                  {QStringLiteral("images"), records::variantOf(images)}};
}

// Looks only for the keys of a row, so the JSON of a full quote can be read as well; its notes,
// tax rate, link and lists are passed over.
CustomerQuoteSummary CustomerQuoteSummary::fromJson(const Json& json) {
  CustomerQuoteSummary s;
  s.id = json::uidOrId(json, "customer quote");
  readCommon(s, json);
  return s;
}

Json CustomerQuoteSummary::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["title"] = title.toStdString();
  out["customerName"] = customerName.toStdString();
  json::putString(out, "customerEmail", customerEmail);
  out["status"] = toWire(status).toStdString();
  out["revision"] = revision;
  json::putValue(out, "totalAmount", totalAmount);
  json::putString(out, "currency", currency);
  out["createdAt"] = createdAt.toUtc().toIso8601().toStdString();
  json::putDateTime(out, "sentAt", sentAt);
  json::putDateTime(out, "respondedAt", respondedAt);
  json::putString(out, "declineReason", declineReason);
  return out;
}

}  // namespace brenk
