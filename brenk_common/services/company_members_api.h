#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user_role.h"

namespace brenk {

// A company's members: their role records listed, a record's role changed, a record removed.
class CompanyMembersApi : public ApiClient {
 public:
  using ApiClient::ApiClient;

  // GET "companies/<id>/members": the records under "userRoles", in the reply's order.
  QCoro::Task<QList<UserRole>> list(QString companyId) const;
  // PATCH "user-roles/<id>/role" with {"role": "EDITOR"...}; the reply is not read.
  QCoro::Task<> updateRole(QString roleId, Role role) const;
  // DELETE "user-roles/<id>".
  QCoro::Task<> remove(QString roleId) const;
};

}  // namespace brenk
