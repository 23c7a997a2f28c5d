/*
 * Manages the signed-in user's companies, their members and the invitations still open.
 * Memberships and invitations are both read as role records, while a changed company comes back as
 * a user record. Member listing is handed to the shared members client; the other methods send
 * their own request.
 */
#include "kestrova/services/api/company_data_api.h"

#include "brenk_common/services/company_members_api.h"

using namespace brenk;

namespace kestrova {

namespace {
// The reply has to be an object that holds the list under "userRoles"; `what` names the reply
// being read.
QList<UserRole> roles(const HttpResponse& response, std::string_view what) {
  return reply::listAt<UserRole>(reply::object(response, what), "userRoles", &UserRole::fromJson);
}
}  // namespace

QCoro::Task<QList<UserRole>> CompanyDataApi::listCurrentUserCompanies() const {
  const QString address = url({"companies"});
  const HttpResponse response = co_await get(address, QStringLiteral("listCurrentUserCompanies"));
  co_return roles(response, "companies");
}

QCoro::Task<QList<UserRole>> CompanyDataApi::listCompanyMembers(QString companyId) const {
  // The members client works on this client's connection and base address. It is a local of the
  // coroutine, so it stays alive until the listing awaited below has finished.
  const CompanyMembersApi members(http(), baseUrl());
  QCoro::Task<QList<UserRole>> listing = members.list(std::move(companyId));
  co_return co_await std::move(listing);
}

QCoro::Task<UserRole> CompanyDataApi::createCompany(Json fields) const {
  const QString address = url({"companies"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createCompany"));
  co_return reply::record(response, &UserRole::fromJson, "created company role");
}

QCoro::Task<User> CompanyDataApi::updateCompany(QString companyId, Json fields) const {
  const QString address = url({"companies", PathId(companyId, "company id")});
  const HttpResponse response = co_await patch(address, std::move(fields), QStringLiteral("updateCompanyProfile"));
  co_return reply::record(response, &User::fromJson, "updated company");
}

QCoro::Task<> CompanyDataApi::deleteCompany(QString companyId) const {
  const QString address = url({"companies", PathId(companyId, "company id")});
  co_await del(address, QStringLiteral("deleteCompany"));
}

QCoro::Task<QList<UserRole>> CompanyDataApi::listPendingInvites() const {
  const QString address = url({"user-roles", "pending-invites"});
  const HttpResponse response = co_await get(address, QStringLiteral("pending-invites"));
  // The local has the same name as the `reply` namespace. The next line still compiles because a
  // name before `::` is looked up only among namespaces, types and templates.
  const Json reply = reply::object(response, "pending invites");
  co_return reply::listAt<UserRole>(reply, "invites", &UserRole::fromJson);
}

QCoro::Task<> CompanyDataApi::answerInvite(QString roleId, bool accept) const {
  // The word serves as both the last path segment and the request's label: `accept` false posts to
  // "user-roles/<roleId>/decline".
  const char* action = accept ? "accept" : "decline";
  const QString address = url({"user-roles", PathId(roleId, "invitation id"), action});
  co_await post(address, std::monostate{}, QString::fromLatin1(action));
}

}  // namespace kestrova
