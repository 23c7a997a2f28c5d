/*
 * Reads an assessment's quote requests from the service and carries out the changes made to them.
 * The two providers at the top load and parse, while each function below builds an address from
 * ids, sends a request through ServiceCalls and then invalidates the holders its change has made
 * stale. Because invalidation comes after the awaited request, an exception skips it. The changes
 * write nothing into the held lists: these are loaded anew.
 */
#include "kestrova/services/providers/quote_request_providers.h"

#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/clock.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/services/providers/service_calls.h"

using namespace brenk;

namespace kestrova {

namespace {

// These three differ only in the words that name the kind of id, so the functions below should
// pick the one that fits the id they were given.
PathId assessmentPathQuoteRequestProviders(const QString& id) { return PathId(id, "assessment id"); }
PathId quoteRequestPath(const QString& id) { return PathId(id, "quote request id"); }
PathId contractorQuotePath(const QString& id) { return PathId(id, "contractor quote id"); }

// Shared by the three invitation operations, so that one place checks and parses their replies. A
// failed request is thrown by the await, before any parsing.
QCoro::Task<ContractorInvite> readInvite(QCoro::Task<HttpResponse> send) {
  const HttpResponse response = co_await std::move(send);
  co_return reply::record(response, &ContractorInvite::fromJson, "contractor invite");
}

}  // namespace

// The contractorQuoteUID is read only for its type check and then dropped: a value of the wrong
// type fails the whole reply, even beside a good link.
ContractorInvite ContractorInvite::fromJson(const Json& json) {
  const Json& object = json::requireObject(json, "contractor invite");
  (void)json::optionalString(object, "contractorQuoteUID");
  return ContractorInvite{json::optionalString(object, "link").value_or(QString())};
}

// Holds one list for each assessment id. The id is taken by value because the coroutine still
// needs it after waiting for the client.
const FutureProviderFamily<QList<QuoteRequestSummary>, QString> quoteRequestsProvider(
    QStringLiteral("quoteRequestsProvider"),
    [](Ref& ref, QString assessmentId) -> QCoro::Task<QList<QuoteRequestSummary>> {
      const auto http = co_await ref.watchFuture(httpClientControllerProvider);
      const ServiceCalls calls(http);
      const QString address =
          calls.url({"assessments", assessmentPathQuoteRequestProviders(assessmentId), "quote-requests"});
      const HttpResponse response = co_await calls.get(address, QStringLiteral("listQuoteRequests"));
      // The reply must be an object with the list under "quoteRequests", not a bare list.
      const Json object = reply::object(response, "quote requests");
      co_return json::readList<QuoteRequestSummary>(object, "quoteRequests", &QuoteRequestSummary::fromJson);
    });

// Here the whole reply is the record, unlike the list above, which sits under a key.
const FutureProviderFamily<QuoteRequest, QString> quoteRequestDetailProvider(
    QStringLiteral("quoteRequestDetailProvider"), [](Ref& ref, QString quoteRequestId) -> QCoro::Task<QuoteRequest> {
      const auto http = co_await ref.watchFuture(httpClientControllerProvider);
      const ServiceCalls calls(http);
      const QString address = calls.url({"quote-requests", quoteRequestPath(quoteRequestId)});
      const HttpResponse response = co_await calls.get(address, QStringLiteral("getQuoteRequest"));
      co_return reply::record(response, &QuoteRequest::fromJson, "quote request");
    });

// Sends the new request and then builds the returned record from the arguments, because only the
// uid is read from the reply. The line items, files and images sent are not copied into it, so a
// caller who needs them must load the request in full. The container is held by reference through
// the waits and must outlive the task.
QCoro::Task<QuoteRequest> createQuoteRequest(ProviderContainer& container, QString assessmentId, QString title,
                                            QStringList lineItemIds, std::optional<QString> notes,
                                            QStringList fileIds, QStringList imageIds) {
  // Title and line items are always part of the body, even when the list is empty.
  Json body = {{"title", title.toStdString()}, {"lineItemUIDs", json::fromStringList(lineItemIds)}};
  // Optional parts are left out when empty instead of being sent as empty values: notes of "" give
  // no "notes" key at all, just as absent notes do.
  if (notes && !notes->isEmpty()) body["notes"] = notes->toStdString();
  if (!fileIds.isEmpty()) body["assessmentFileUIDs"] = json::fromStringList(fileIds);
  if (!imageIds.isEmpty()) body["assessmentImageUIDs"] = json::fromStringList(imageIds);
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address =
      calls.url({"assessments", assessmentPathQuoteRequestProviders(assessmentId), "quote-requests"});
  const HttpResponse response = co_await calls.post(address, body, QStringLiteral("createQuoteRequest"));
  const Json object = reply::object(response, "created quote request");
  // A reply without a uid is accepted and gives a record with an empty id, so check the id before
  // using it in another call.
  QuoteRequest created(json::optionalString(object, "uid").value_or(QString()));
  created.title = title;
  created.notes = notes;
  created.status = QuoteRequestStatus::open;
  // The clock is read once, so both dates are exactly equal. They are local times and may differ
  // from those the service stored.
  created.createdAt = Clock::global().now();
  created.updatedAt = created.createdAt;
  // Placed after the reply has been read: a reply of the wrong shape throws first and leaves the
  // list as it was.
  container.invalidate(quoteRequestsProvider(assessmentId));
  co_return QuoteRequest(created);
}

QCoro::Task<> updateQuoteRequestAttachments(ProviderContainer& container, QString quoteRequestId, QStringList fileIds,
                                            QStringList imageIds) {
  // Both keys are sent even when a list is empty, unlike at creation. With one file and no images
  // the body carries the one file id and an empty image list.
  const Json body = {{"assessmentFileUIDs", json::fromStringList(fileIds)}, {"assessmentImageUIDs", json::fromStringList(imageIds)}};
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"quote-requests", quoteRequestPath(quoteRequestId), "attachments"});
  co_await calls.put(address, body, QStringLiteral("updateQuoteRequestAttachments"));
  // Only the full request is loaded again; no assessment id is at hand here to reach the list.
  container.invalidate(quoteRequestDetailProvider(quoteRequestId));
}

// The assessment id plays no part in the request and only selects the list to load again.
QCoro::Task<> deleteQuoteRequest(ProviderContainer& container, QString assessmentId, QString quoteRequestId) {
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"quote-requests", quoteRequestPath(quoteRequestId)});
  co_await calls.del(address, QStringLiteral("deleteQuoteRequest"));
  // The holder of the deleted request's details is left alone, since loading it again would ask
  // for a request that is gone.
  container.invalidate(quoteRequestsProvider(assessmentId));
}

// Closing shows both in the list and in the request itself, so both holders are invalidated.
QCoro::Task<> closeQuoteRequest(ProviderContainer& container, QString assessmentId, QString quoteRequestId) {
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"quote-requests", quoteRequestPath(quoteRequestId), "close"});
  // The address says all there is to say, so an empty body is sent.
  co_await calls.post(address, HttpBody(), QStringLiteral("closeQuoteRequest"));
  container.invalidate(quoteRequestsProvider(assessmentId));
  container.invalidate(quoteRequestDetailProvider(quoteRequestId));
}

// Adds the contractor and gives back the invitation link from the reply.
QCoro::Task<ContractorInvite> addContractorToQuoteRequest(ProviderContainer& container, QString quoteRequestId,
                                                          QString name, std::optional<QString> email) {
  Json body = {{"name", name.toStdString()}};
  // An empty email counts as none and the key is left out, so an untouched input field can be
  // passed on as it is.
  if (email && !email->isEmpty()) body["email"] = email->toStdString();
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"quote-requests", quoteRequestPath(quoteRequestId), "contractors"});
  QCoro::Task<ContractorInvite> read = readInvite(calls.post(address, body, QStringLiteral("addContractor")));
  const ContractorInvite invite = co_await std::move(read);
  // Comes after the invitation has been parsed, so a reply without the expected shape reaches the
  // caller with nothing invalidated.
  container.invalidate(quoteRequestDetailProvider(quoteRequestId));
  co_return ContractorInvite(invite);
}

// The request needs the contractor quote id alone. The other two ids only choose which holders
// load again, so a wrong one raises no error here but leaves old content on show.
QCoro::Task<> removeContractor(ProviderContainer& container, QString assessmentId, QString contractorQuoteId,
                               QString quoteRequestId) {
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"contractor-quotes", contractorQuotePath(contractorQuoteId)});
  co_await calls.del(address, QStringLiteral("removeContractor"));
  container.invalidate(quoteRequestDetailProvider(quoteRequestId));
  container.invalidate(quoteRequestsProvider(assessmentId));
}

// Gives the link from the reply and invalidates nothing, so holders that are already loaded stay
// as they are.
QCoro::Task<ContractorInvite> resendContractorInvite(ProviderContainer& container, QString contractorQuoteId) {
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"contractor-quotes", contractorQuotePath(contractorQuoteId), "resend-invite"});
  QCoro::Task<ContractorInvite> read =
      readInvite(calls.post(address, HttpBody(), QStringLiteral("resendContractorInvite")));
  const ContractorInvite invite = co_await std::move(read);
  co_return ContractorInvite(invite);
}

// A plain read of the link. It changes nothing on the service, hence no invalidation.
QCoro::Task<ContractorInvite> getContractorInviteLink(ProviderContainer& container, QString contractorQuoteId) {
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"contractor-quotes", contractorQuotePath(contractorQuoteId), "invite-link"});
  QCoro::Task<ContractorInvite> read = readInvite(calls.get(address, QStringLiteral("getContractorInviteLink")));
  const ContractorInvite invite = co_await std::move(read);
  co_return ContractorInvite(invite);
}

// As with removeContractor, only the contractor quote id goes into the address; the assessment and
// request ids must belong to it for the right holders to load again.
QCoro::Task<> applyContractorQuote(ProviderContainer& container, QString assessmentId, QString contractorQuoteId,
                                   QString quoteRequestId) {
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"contractor-quotes", contractorQuotePath(contractorQuoteId), "apply"});
  co_await calls.post(address, HttpBody(), QStringLiteral("applyContractorQuote"));
  // Applying a quote touches more than the quote screens, so the line items are invalidated along
  // with the two quote holders.
  container.invalidate(quoteRequestsProvider(assessmentId));
  container.invalidate(quoteRequestDetailProvider(quoteRequestId));
  container.invalidate(assessmentLineItemsProvider(assessmentId));
  // Raised last, after the invalidations, so whoever reacts to the counter finds the line items
  // already marked for loading.
  raiseChangeCounter(container, lineItemsVersionProvider);
}

}  // namespace kestrova
