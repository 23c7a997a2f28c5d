#pragma once

#include <QCoroTask>
#include <QString>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/enums/role.h"

namespace vorta {

// A member's role record on a company: its role word changed, or the record removed.
class UserRoleApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // PATCH "user-roles/<id>/role" with {"role": "EDITOR"...}; the reply is not read.
  QCoro::Task<> updateRole(QString roleId, brenk::Role role) const;
  // DELETE "user-roles/<id>".
  QCoro::Task<> remove(QString roleId) const;
};

}  // namespace vorta
