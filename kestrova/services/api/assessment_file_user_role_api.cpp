/*
 * Changes, removes and adds the roles users hold on a file, first at the service and then in the
 * objects the caller shares. Every method waits for the record client, sends one request and
 * touches the local objects only afterwards, so a request that throws leaves them as they were.
 * The pointers are held by value to keep the objects alive while waiting, and must not be null.
 */
#include "kestrova/services/api/assessment_file_user_role_api.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/record_client.h"
#include "kestrova/services/providers/service_calls.h"

namespace kestrova {

using brenk::Json;

QCoro::Task<> AssessmentFileUserRoleApi::updateAssessmentFileUserRole(std::shared_ptr<brenk::UserRole> userRole,
                                                                      brenk::Role role) {
  std::shared_ptr<brenk::HttpClientWrapper> client = co_await brenk::reachRecordClient();
  const ServiceCalls calls(client);
  const QString address = calls.url({"user-roles", brenk::PathId(userRole->id, "role id"), "role"});
  const Json body = {{"role", brenk::toWire(role).toStdString()}};
  co_await calls.patch(address, body, QStringLiteral("updateAssessmentFileUserRole"));
  userRole->role = role;
}

QCoro::Task<> AssessmentFileUserRoleApi::removeAssessmentFileUser(std::shared_ptr<brenk::AssessmentFile> file,
                                                                  std::shared_ptr<brenk::UserRole> userRole) {
  std::shared_ptr<brenk::HttpClientWrapper> client = co_await brenk::reachRecordClient();
  const ServiceCalls calls(client);
  // Copied before the request, so that the entry removed below has the very id that was sent.
  const QString roleId = userRole->id;
  const QString address = calls.url({"user-roles", brenk::PathId(roleId, "role id")});
  co_await calls.del(address, QStringLiteral("deleteAssessmentFileUserRole"));
  // Matches by id, not by pointer, so another object for the same role goes too; null entries
  // stay.
  file->userRoles.removeIf([&](const std::shared_ptr<brenk::UserRole>& held) { return held && held->id == roleId; });
}

QCoro::Task<std::shared_ptr<brenk::UserRole>> AssessmentFileUserRoleApi::addAssessmentFileUser(
    std::shared_ptr<brenk::AssessmentFile> file, brenk::Role role, brenk::User user) {
  // A missing or blank address is refused before any client is fetched.
  if (!user.email || user.email->trimmed().isEmpty()) {
    throw brenk::ArgumentError(QStringLiteral("User email is required to share a file."));
  }
  std::shared_ptr<brenk::HttpClientWrapper> client = co_await brenk::reachRecordClient();
  const ServiceCalls calls(client);
  const QString address = calls.url({"user-roles", "invite"});
  const Json body = {{"entityId", file->id.toStdString()},
                     {"targetEmail", user.email->toStdString()},
                     {"role", brenk::toWire(role).toStdString()}};
  const brenk::HttpResponse response = co_await calls.post(address, body, QStringLiteral("inviteAssessmentFileUserRole"));
  auto added = std::make_shared<brenk::UserRole>(brenk::reply::record(response, &brenk::UserRole::fromJson, "file user role"));
  // The list and the caller share one object, so a later role update shows in both.
  file->userRoles.append(added);
  co_return added;
}

}  // namespace kestrova
