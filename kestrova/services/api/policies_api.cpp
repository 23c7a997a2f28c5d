/*
 * Lists policies, changes their name and description, and adds or removes their documents. Only
 * the listing reads its reply; the other calls show success by returning without an exception.
 */
#include "kestrova/services/api/policies_api.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<QList<Policy>> PoliciesApi::list() const {
  const QString address = url({"policies"});
  const HttpResponse response = co_await get(address);
  const Json reply = reply::object(response, "policies");
  co_return reply::listAt<Policy>(reply, "policies", &Policy::fromJson);
}

QCoro::Task<> PoliciesApi::update(QString policyId, QString name, QString description) const {
  const QString address = url({"policies", PathId(policyId, "policy id")});
  Json body = Json::object();
  // Both texts are sent on every update, even when empty, so a caller changing one must also pass
  // the current value of the other.
  body["name"] = name.toStdString();
  body["description"] = description.toStdString();
  co_await patch(address, std::move(body));
}

QCoro::Task<> PoliciesApi::addDocument(QString policyId, Json document) const {
  const QString address = url({"policies", PathId(policyId, "policy id"), "documents"});
  co_await post(address, std::move(document));
}

QCoro::Task<> PoliciesApi::removeDocument(QString policyId, QString documentId) const {
  const QString address = url({"policies", PathId(policyId, "policy id"), "documents", PathId(documentId, "document id")});
  co_await del(address);
}

}  // namespace kestrova
