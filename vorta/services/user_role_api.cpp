/*
 * Changes or removes a role record addressed by its own id, with no project in the path. Both
 * calls refuse an empty id before sending and complete without a value.
 */
#include "vorta/services/user_role_api.h"

using namespace brenk;

namespace vorta {

QCoro::Task<> UserRoleApi::updateRole(QString roleId, Role role) const {
  const QString address = url({"user-roles", PathId(roleId, "user role id"), "role"});
  Json body = Json::object();
  body["role"] = toWire(role).toStdString();
  co_await patch(address, std::move(body), QStringLiteral("updateEntityUserRole"));
}

QCoro::Task<> UserRoleApi::remove(QString roleId) const {
  const QString address = url({"user-roles", PathId(roleId, "user role id")});
  co_await del(address, QStringLiteral("deleteEntityUserRole"));
}

}  // namespace vorta
