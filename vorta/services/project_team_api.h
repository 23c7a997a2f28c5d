#pragma once

#include <QCoroTask>
#include <QString>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user_role.h"

namespace vorta {

// The members of one project: role records on the project's assessment.
class ProjectTeamApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // POST "assessments/<id>/user-roles" {"user": {"id"}, "role"}; the reply must be the new record.
  QCoro::Task<brenk::UserRole> add(QString projectId, QString userId, brenk::Role role) const;
  // PATCH "assessments/<id>/user-roles/<roleId>" {"role"}; any 2xx counts, the reply is not read.
  QCoro::Task<> updateRole(QString projectId, QString roleId, brenk::Role role) const;
  // DELETE "assessments/<id>/user-roles/<roleId>".
  QCoro::Task<> remove(QString projectId, QString roleId) const;
};

}  // namespace vorta
