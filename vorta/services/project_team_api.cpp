/*
 * Adds, changes and removes the role records that tie users to a project. Adding posts a user
 * reference with a role and parses the new record; the other two address an existing record and
 * ignore the reply body.
 */
#include "vorta/services/project_team_api.h"

#include "vorta/services/request_parts.h"

using namespace brenk;

namespace vorta {

QCoro::Task<UserRole> ProjectTeamApi::add(QString projectId, QString userId, Role role) const {
  const QString address = url({"assessments", projectPathId(projectId), "user-roles"});
  Json body = Json::object();
  body["user"] = idRef(userId);
  body["role"] = toWire(role).toStdString();
  const HttpResponse response = co_await post(address, std::move(body), QStringLiteral("addProjectUserRole"));
  co_return reply::record(response, &UserRole::fromJson, "added project role");
}

// `roleId` is the id of the role record, not of the user that `add` takes; it can be read from the
// record `add` returns.
QCoro::Task<> ProjectTeamApi::updateRole(QString projectId, QString roleId, Role role) const {
  const QString address =
      url({"assessments", projectPathId(projectId), "user-roles", PathId(roleId, "user role id")});
  co_await patch(address, jsonWith("role", toWire(role).toStdString()), QStringLiteral("updateProjectUserRole"));
}

QCoro::Task<> ProjectTeamApi::remove(QString projectId, QString roleId) const {
  const QString address =
      url({"assessments", projectPathId(projectId), "user-roles", PathId(roleId, "user role id")});
  co_await del(address, QStringLiteral("deleteProjectUserRole"));
}

}  // namespace vorta
