/*
 * Creates, deletes, links and reads an assessment's line items over the service's HTTP interface,
 * as coroutines. Each method builds its address, awaits a request and turns what it needs of the
 * reply into a record, a flag or raw Json. Parameters are taken by value because a coroutine may
 * resume after its caller's temporaries are gone. The batch edit does not use the direct request
 * helpers: it hands a sending and a reading closure to instrumentedCall.
 */
#include "kestrova/services/api/line_items_api.h"

using namespace brenk;

namespace kestrova {

namespace {
// A reply of {} and one of {"linked": false} give the same false, so a caller cannot tell a
// missing flag from a cleared one.
bool linkedFlag(const HttpResponse& response) {
  const Json object = reply::object(response, "annotation link");
  return json::optionalBool(object, "linked").value_or(false);
}
}  // namespace

QCoro::Task<LineItem> LineItemsApi::create(Json fields) const {
  const QString address = url({"line-items"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createLineItem"));
  co_return reply::record(response, &LineItem::fromJson, "created line item");
}

QCoro::Task<> LineItemsApi::remove(QString lineItemId) const {
  const QString address = url({"line-items", PathId(lineItemId, "line item id")});
  // The reply is dropped, so returning without an exception is the only sign of success.
  co_await del(address, QStringLiteral("deleteLineItem"));
}

QCoro::Task<bool> LineItemsApi::linkAnnotation(QString lineItemId, QString annotationId) const {
  const QString address = url(
      {"line-items", PathId(lineItemId, "line item id"), "annotations", PathId(annotationId, "annotation id")});
  const HttpResponse response = co_await post(address, {}, QStringLiteral("linkAnnotation"));
  co_return linkedFlag(response);
}

QCoro::Task<bool> LineItemsApi::unlinkAnnotation(QString lineItemId, QString annotationId) const {
  const QString address = url(
      {"line-items", PathId(lineItemId, "line item id"), "annotations", PathId(annotationId, "annotation id")});
  const HttpResponse response = co_await del(address, QStringLiteral("unlinkAnnotation"));
  co_return linkedFlag(response);
}

QCoro::Task<Json> LineItemsApi::getLineItemsTree(QString assessmentId) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id"), "line-items-tree"});
  const HttpResponse response = co_await get(address, QStringLiteral("getLineItemsTree"));
  if (response.statusCode != 200) {
    // The body is filled in last, so a "%1" inside it is not taken for a place marker.
    throw Error(QStringLiteral("Failed to fetch line items tree: %1 %2").arg(response.statusCode).arg(response.body));
  }
  co_return reply::object(response, "line items tree");
}

QCoro::Task<Json> LineItemsApi::getLineItemsFingerprint(QString assessmentId) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id"), "line-items-fingerprint"});
  const HttpResponse response = co_await get(address, QStringLiteral("getLineItemsFingerprint"));
  if (response.statusCode != 200) {
    throw Error(QStringLiteral("Failed to fetch fingerprint: %1").arg(response.statusCode));
  }
  co_return reply::object(response, "line items fingerprint");
}

QCoro::Task<QList<Json>> LineItemEditService::batchEditLineItems(QList<Json> changes) const {
  const QString endpoint = url({"line-items", "batch-edit"});
  Json items = Json::array();
  // The non-const loop detaches a shared list, so moving the entries out leaves the caller's copy
  // whole. Order is kept: changes a and b become {"items":[a,b]}, and an empty list is still sent,
  // as {"items":[]}.
  for (auto& change : changes) items.push_back(std::move(change));
  const QString text = QString::fromUtf8(json::dump(Json{{"items", std::move(items)}}));
  // Copied into the closure along with the address and the text, so sending needs neither `this`
  // nor the emptied list.
  auto http = this->http();
  // Named locals: a closure built inside the awaited expression would be destroyed twice.
  std::function<QCoro::Task<HttpResponse>()> send = [http, endpoint, text]() {
    return http->put(endpoint, QStringLiteral("batchEditLineItems"), text);
  };
  std::function<QList<Json>(const HttpResponse&)> read = [](const HttpResponse& response) {
    const auto value = reply::decode(response);
    if (!value || !value->is_object()) return QList<Json>();
    return reply::listAt<Json>(*value, "items", [](const Json& item) { return item; });
  };
  QCoro::Task<QList<Json>> call =
      instrumentedCall<QList<Json>>(endpoint, QStringLiteral("PUT"), std::move(send), std::move(read));
  const QList<Json> edited = co_await std::move(call);
  co_return QList<Json>(edited);
}

}  // namespace kestrova
