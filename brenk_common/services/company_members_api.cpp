/*
 * Builds the three member requests on ApiClient's get, patch and del. Each id goes into the path
 * through PathId, and only list reads the reply.
 */
#include "brenk_common/services/company_members_api.h"

namespace brenk {

// The id is taken by value because the coroutine must own it while the request is pending.
QCoro::Task<QList<UserRole>> CompanyMembersApi::list(QString companyId) const {
  const QString address = url({"companies", PathId(companyId, "company id"), "members"});
  const HttpResponse response = co_await get(address, QStringLiteral("listCompanyMembers"));
  co_return reply::listAt<UserRole>(reply::object(response, "company members"), "userRoles", &UserRole::fromJson);
}

QCoro::Task<> CompanyMembersApi::updateRole(QString roleId, Role role) const {
  const QString address = url({"user-roles", PathId(roleId, "role id"), "role"});
  Json body = Json::object();
  body["role"] = toWire(role).toStdString();
  co_await patch(address, std::move(body), QStringLiteral("updateEntityUserRole"));
}

QCoro::Task<> CompanyMembersApi::remove(QString roleId) const {
  const QString address = url({"user-roles", PathId(roleId, "role id")});
  co_await del(address, QStringLiteral("deleteEntityUserRole"));
}

}  // namespace brenk
