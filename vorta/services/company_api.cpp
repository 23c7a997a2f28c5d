/*
 * Sends the company account requests: list roles, create, update and delete. Create and update
 * build a JSON body from the optional profile texts through the same helpers, so both leave out
 * what was not given. Replies are parsed into a role list, a single role or the company's user
 * record.
 */
#include "vorta/services/company_api.h"

using namespace brenk;

namespace vorta {

namespace {

QList<UserRole> rolesOf(const HttpResponse& response, std::string_view what) {
  return reply::listAt<UserRole>(reply::object(response, what), "userRoles", &UserRole::fromJson);
}

void putText(Json& body, const char* key, const std::optional<QString>& value) {
  // A missing value leaves the key out, while an empty text is still sent: an empty website gives
  // "website": "".
  if (value) body[key] = value->toStdString();
}

// "legalName" is left to the callers, because create falls back to the name and update does not.
void putFields(Json& body, const CompanyFields& f) {
  putText(body, "industry", f.industry);
  putText(body, "companySize", f.companySize);
  putText(body, "website", f.website);
  putText(body, "address", f.address);
  putText(body, "telephone", f.telephone);
  putText(body, "description", f.description);
}

}  // namespace

QCoro::Task<QList<UserRole>> CompanyApi::listOwnRoles() const {
  const QString address = url({"companies"});
  const HttpResponse response = co_await get(address, QStringLiteral("listCompanies"));
  co_return rolesOf(response, "companies");
}

QCoro::Task<UserRole> CompanyApi::create(QString name, CompanyFields fields) const {
  const QString address = url({"companies"});
  Json body = Json::object();
  body["firstName"] = name.toStdString();
  // With the name "Acme" and no legal name, both "firstName" and "legalName" are "Acme".
  body["legalName"] = fields.legalName.value_or(name).toStdString();
  body["userType"] = "COMPANY";
  putFields(body, fields);
  const HttpResponse response = co_await post(address, std::move(body), QStringLiteral("createCompany"));
  co_return reply::record(response, &UserRole::fromJson, "created company role");
}

QCoro::Task<User> CompanyApi::update(QString companyId, std::optional<QString> name, CompanyFields fields) const {
  const QString address = url({"companies", PathId(companyId, "company id")});
  // Stays an object even when nothing is given, so the request then carries {}.
  Json body = Json::object();
  putText(body, "firstName", name);
  putText(body, "legalName", fields.legalName);
  putFields(body, fields);
  const HttpResponse response = co_await patch(address, std::move(body), QStringLiteral("updateCompany"));
  co_return reply::record(response, &User::fromJson, "updated company");
}

QCoro::Task<> CompanyApi::remove(QString companyId) const {
  const QString address = url({"companies", PathId(companyId, "company id")});
  co_await del(address, QStringLiteral("deleteCompany"));
}

}  // namespace vorta
