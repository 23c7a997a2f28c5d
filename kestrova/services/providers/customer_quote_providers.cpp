/*
 * Reads an assessment's customer quotes and linked project from the service and carries out the
 * operations on them. The two provider families fetch and hold the quote list and single quotes,
 * while the free functions send one request each and then invalidate the holders it made stale, so
 * that these load again. No operation edits held data itself. The project functions have no holder
 * here and just return what they read.
 */
#include "kestrova/services/providers/customer_quote_providers.h"

#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/providers/service_calls.h"

using namespace brenk;

namespace kestrova {

namespace {

// The two helpers keep the label for each kind of id in one place, as the same ids go into several
// addresses.
PathId assessmentPath(const QString& id) { return PathId(id, "assessment id"); }
PathId quotePath(const QString& id) { return PathId(id, "customer quote id"); }

QString requiredUid(const Json& object) {
  const std::optional<QString> uid = json::optionalString(object, "uid");
  // An absent "uid" and a null one both end here, since optionalString gives no value for either.
  // An empty text is passed on as it is.
  if (!uid) throw TypeError(QStringLiteral("uid: expected a String, got null"));
  return *uid;
}

void invalidateQuote(ProviderContainer& container, const QString& assessmentId, const QString& quoteId) {
  container.invalidate(customerQuotesProvider(assessmentId));
  // The key order is assessment id, then quote id. Both are QString, so swapping them would still
  // compile but would name a different holder and leave the shown quote stale.
  container.invalidate(customerQuoteDetailProvider(CustomerQuoteKey(assessmentId, quoteId)));
}

// POST ".../customer-quotes/{id}/{action}" without a body; the reply object.
QCoro::Task<Json> postQuoteAction(ProviderContainer& container, QString quoteId, const char* action,
                                  QString operationName) {
  // The parameters are used after this suspension. The quote id and operation name are copies, but
  // action is a bare pointer and must point to text that lives on, such as the literals passed
  // below; the container must outlive the task.
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"customer-quotes", quotePath(quoteId), action});
  const HttpResponse response = co_await calls.post(address, HttpBody(), operationName);
  co_return Json(reply::object(response, "customer quote reply"));
}

}  // namespace

const FutureProviderFamily<QList<CustomerQuoteSummary>, QString> customerQuotesProvider(
    QStringLiteral("customerQuotesProvider"),
    [](Ref& ref, QString assessmentId) -> QCoro::Task<QList<CustomerQuoteSummary>> {
      // Watched, not read once as in the operations, so a changed client makes the list load
      // again.
      const auto http = co_await ref.watchFuture(httpClientControllerProvider);
      const ServiceCalls calls(http);
      const QString address = calls.url({"assessments", assessmentPath(assessmentId), "customer-quotes"});
      const HttpResponse response = co_await calls.get(address, QStringLiteral("listCustomerQuotes"));
      const Json object = reply::object(response, "customer quotes");
      // The reply is an object with the list under "customerQuotes", not a bare array.
      co_return json::readList<CustomerQuoteSummary>(object, "customerQuotes", &CustomerQuoteSummary::fromJson);
    });

const FutureProviderFamily<CustomerQuote, CustomerQuoteKey> customerQuoteDetailProvider(
    QStringLiteral("customerQuoteDetailProvider"), [](Ref& ref, CustomerQuoteKey key) -> QCoro::Task<CustomerQuote> {
      const auto http = co_await ref.watchFuture(httpClientControllerProvider);
      const ServiceCalls calls(http);
      // Only the quote id reaches the address. The keys (a1, q1) and (a2, q1) are therefore
      // separate holders that request the same quote.
      const QString address = calls.url({"customer-quotes", quotePath(key.second)});
      const HttpResponse response = co_await calls.get(address, QStringLiteral("getCustomerQuote"));
      co_return reply::record(response, &CustomerQuote::fromJson, "customer quote");
    });

QCoro::Task<QString> createCustomerQuote(ProviderContainer& container, QString assessmentId, QString title,
                                         QString customerName, std::optional<QString> customerEmail,
                                         QStringList lineItemIds, std::optional<QString> notes, QStringList fileIds,
                                         QStringList imageIds) {
  Json body = {{"title", title.toStdString()}, {"customerName", customerName.toStdString()}};
  if (customerEmail && !customerEmail->isEmpty()) body["customerEmail"] = customerEmail->toStdString();
  // Sent even when empty, as [], whereas the email, the notes and the file and image lists are
  // left out when they hold nothing. A quote without extras has just "title", "customerName" and
  // "lineItemUIDs".
  body["lineItemUIDs"] = json::fromStringList(lineItemIds);
  if (notes && !notes->isEmpty()) body["notes"] = notes->toStdString();
  if (!fileIds.isEmpty()) body["assessmentFileUIDs"] = json::fromStringList(fileIds);
  if (!imageIds.isEmpty()) body["assessmentImageUIDs"] = json::fromStringList(imageIds);
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"assessments", assessmentPath(assessmentId), "customer-quotes"});
  const HttpResponse response = co_await calls.post(address, body, QStringLiteral("createCustomerQuote"));
  const Json object = reply::object(response, "created customer quote");
  // Done before the uid is read: the service has accepted the quote by now, so the list should
  // reload even if requiredUid throws.
  container.invalidate(customerQuotesProvider(assessmentId));
  co_return requiredUid(object);
}

QCoro::Task<QString> sendCustomerQuote(ProviderContainer& container, QString assessmentId, QString quoteId) {
  QCoro::Task<Json> send = postQuoteAction(container, quoteId, "send", QStringLiteral("sendCustomerQuote"));
  const Json object = co_await std::move(send);
  // A failed request or a reply that isn't an object throws above, which leaves both holders
  // untouched. On success the list and the quote itself are loaded anew.
  invalidateQuote(container, assessmentId, quoteId);
  co_return json::optionalString(object, "link").value_or(QString());
}

QCoro::Task<QString> reviseCustomerQuote(ProviderContainer& container, QString assessmentId, QString quoteId) {
  QCoro::Task<Json> send = postQuoteAction(container, quoteId, "revise", QStringLiteral("reviseCustomerQuote"));
  const Json object = co_await std::move(send);
  // Read first, so a reply without a uid fails the operation before the list is invalidated. The
  // uid returned names the new revision, not the quote passed in.
  const QString uid = requiredUid(object);
  container.invalidate(customerQuotesProvider(assessmentId));
  co_return QString(uid);
}

QCoro::Task<QString> resendCustomerQuote(ProviderContainer& container, QString assessmentId, QString quoteId) {
  QCoro::Task<Json> send = postQuoteAction(container, quoteId, "resend", QStringLiteral("resendCustomerQuote"));
  const Json object = co_await std::move(send);
  // Both holders are invalidated before the link is read, so a reply without a link still
  // refreshes them and the caller gets "".
  invalidateQuote(container, assessmentId, quoteId);
  co_return json::optionalString(object, "link").value_or(QString());
}

QCoro::Task<> cancelCustomerQuote(ProviderContainer& container, QString assessmentId, QString quoteId) {
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"customer-quotes", quotePath(quoteId), "cancel"});
  // Posts directly and not through postQuoteAction, which insists on a JSON object as the reply.
  // Nothing is read from this reply, so its shape doesn't matter.
  co_await calls.post(address, HttpBody(), QStringLiteral("cancelCustomerQuote"));
  invalidateQuote(container, assessmentId, quoteId);
}

QCoro::Task<std::optional<LinkedProjectSummary>> fetchLinkedProject(ProviderContainer& container,
                                                                   QString assessmentId) {
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"assessments", assessmentPath(assessmentId), "project"});
  const HttpResponse response = co_await calls.get(address, QStringLiteral("fetchLinkedProject"));
  const Json object = reply::object(response, "linked project");
  // The pointer refers into object, which must stay alive until fromJson has read from it. A reply
  // without a project, such as {}, gives none and is no error.
  const Json* project = json::optionalObject(object, "project");
  if (!project) co_return std::nullopt;
  co_return std::optional<LinkedProjectSummary>(LinkedProjectSummary::fromJson(*project));
}

QCoro::Task<LinkedProjectSummary> createProjectFromAssessment(ProviderContainer& container, QString assessmentId) {
  const auto http = co_await readSharedClient(container);
  const ServiceCalls calls(http);
  const QString address = calls.url({"assessments", assessmentPath(assessmentId), "project"});
  const HttpResponse response =
      co_await calls.post(address, Json::object(), QStringLiteral("createProjectFromAssessment"));
  // The reply itself is the project here, whereas fetchLinkedProject finds it under "project". No
  // holder is invalidated, so a caller showing the linked project has to use this result or fetch
  // again.
  co_return reply::record(response, &LinkedProjectSummary::fromJson, "created project");
}

}  // namespace kestrova
