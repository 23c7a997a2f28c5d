#include "kestrova/services/api/company_data_api.h"

using namespace brenk;

namespace kestrova {

namespace {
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
  const QString address = url({"companies", PathId(companyId, "company id"), "members"});
  const HttpResponse response = co_await get(address, QStringLiteral("listCompanyMembers"));
  co_return roles(response, "company members");
}

QCoro::Task<UserRole> CompanyDataApi::createCompany(Json fields) const {
  const QString address = url({"companies"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createCompany"));
  co_return reply::record(response, &UserRole::fromJson, "created company role");
}

}  // namespace kestrova
