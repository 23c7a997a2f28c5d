#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

namespace vorta {

// The texts of a company's profile; only those given are sent.
struct CompanyFields {
  std::optional<QString> legalName;
  std::optional<QString> industry;
  std::optional<QString> companySize;
  std::optional<QString> website;
  std::optional<QString> address;
  std::optional<QString> telephone;
  std::optional<QString> description;
};

// The module's own requests for the signed-in user's company account (its members are
// brenk::CompanyMembersApi). Role
// lists are the reply object's "userRoles" (absent or null: none; entries that are not objects
// skipped).
class CompanyApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // The signed-in user's roles on accounts.
  QCoro::Task<QList<brenk::UserRole>> listOwnRoles() const;
  // "firstName", "legalName" (the name unless given), "userType" "COMPANY", then the texts given;
  // the reply is the new membership, whose "entity" is the company.
  QCoro::Task<brenk::UserRole> create(QString name, CompanyFields fields) const;
  // Only the texts given, "firstName" for the name.
  QCoro::Task<brenk::User> update(QString companyId, std::optional<QString> name, CompanyFields fields) const;
  QCoro::Task<> remove(QString companyId) const;
};

}  // namespace vorta
