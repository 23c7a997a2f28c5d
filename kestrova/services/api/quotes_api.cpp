/*
 * Builds quotes and quote requests from a QuoteDraft, posts them under an assessment, and reads
 * the new id from the reply. The creating calls share the helpers below, so line items, notes and
 * attachments are encoded alike. The id returned by createCustomerQuote is what sendCustomerQuote
 * expects later; creating a quote makes no send request.
 */
#include "kestrova/services/api/quotes_api.h"

#include "brenk_common/utils/clock.h"

namespace kestrova {

namespace {

// Starting from an explicit array makes an empty list encode as [] instead of null. Order and
// repeats are kept: b, a, b stays b, a, b.
brenk::Json idList(const QStringList& ids) {
  brenk::Json list = brenk::Json::array();
  for (const QString& id : ids) list.push_back(id.toStdString());
  return list;
}

// Needs `body` to be an object already. Unset and empty notes both leave the key out, but notes
// holding just a space are sent, as only emptiness is tested.
void putOptional(brenk::Json& body, const QuoteDraft& draft) {
  if (draft.notes && !draft.notes->isEmpty()) body["notes"] = draft.notes->toStdString();
  if (!draft.assessmentFileIds.isEmpty()) body["assessmentFileUIDs"] = idList(draft.assessmentFileIds);
  if (!draft.assessmentImageIds.isEmpty()) body["assessmentImageUIDs"] = idList(draft.assessmentImageIds);
}

// The reply must be an object, yet a missing "uid" gives "". Callers should test for that before
// using the result as an id.
QString uidOf(const brenk::HttpResponse& response, std::string_view what) {
  const brenk::Json body = reply::object(response, what);
  return brenk::json::optionalString(body, "uid").value_or(QString());
}

}  // namespace

QCoro::Task<QString> QuotesApi::createCustomerQuote(QString assessmentId, QuoteDraft draft, QString customerName,
                                                    std::optional<QString> customerEmail) const {
  const QString target = url({"assessments", PathId(assessmentId, "assessment id"), "customer-quotes"});
  brenk::Json body = brenk::Json::object();
  body["title"] = draft.title.toStdString();
  body["customerName"] = customerName.toStdString();
  if (customerEmail && !customerEmail->isEmpty()) body["customerEmail"] = customerEmail->toStdString();
  // Sent even when no items are chosen, as [], unlike the attachment lists.
  body["lineItemUIDs"] = idList(draft.lineItemIds);
  putOptional(body, draft);
  QCoro::Task<brenk::HttpResponse> request = post(target, body, QStringLiteral("createCustomerQuote"));
  const brenk::HttpResponse response = co_await std::move(request);
  co_return uidOf(response, "customer quote");
}

QCoro::Task<QString> QuotesApi::sendCustomerQuote(QString quoteId) const {
  const QString target = url({"customer-quotes", PathId(quoteId, "quote id"), "send"});
  QCoro::Task<brenk::HttpResponse> request = post(target, {}, QStringLiteral("sendCustomerQuote"));
  const brenk::HttpResponse response = co_await std::move(request);
  const std::optional<brenk::Json> body = reply::decode(response);
  // More lenient than uidOf: a reply with no body or with a non-object gives "", so "" says only
  // that no link came back.
  if (!body || !body->is_object()) co_return QString();
  co_return brenk::json::optionalString(*body, "link").value_or(QString());
}

QCoro::Task<brenk::QuoteRequest> QuotesApi::createQuoteRequest(QString assessmentId, QuoteDraft draft) const {
  const QString target = url({"assessments", PathId(assessmentId, "assessment id"), "quote-requests"});
  brenk::Json body = brenk::Json::object();
  body["title"] = draft.title.toStdString();
  body["lineItemUIDs"] = idList(draft.lineItemIds);
  putOptional(body, draft);
  QCoro::Task<brenk::HttpResponse> request = post(target, body, QStringLiteral("createQuoteRequest"));
  const brenk::HttpResponse response = co_await std::move(request);
  // Only the id comes from the reply; the other fields set here are filled locally, so they may
  // differ from what the service stored.
  brenk::QuoteRequest created(uidOf(response, "quote request"));
  created.title = draft.title;
  // Same test as in putOptional, so the record has notes exactly when they were sent.
  if (draft.notes && !draft.notes->isEmpty()) created.notes = draft.notes;
  created.status = brenk::QuoteRequestStatus::open;
  // Read once, after the reply, so both timestamps are equal.
  const brenk::DateTime now = brenk::Clock::global().now().toLocal();
  created.createdAt = now;
  created.updatedAt = now;
  co_return brenk::QuoteRequest(created);
}

}  // namespace kestrova
