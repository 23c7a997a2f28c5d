/*
 * Carries the REST calls for assessments, their snapshots and the roles people hold on them. Each
 * method awaits one request on an address built from its ids, and the parsers differ by reply: a
 * role for a creation, an assessment for a change, a page for snapshots. Role changes and removals
 * need the id of a role record, which the replies that carry a role supply.
 */
#include "kestrova/services/api/assessments_api.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<std::optional<Assessment>> AssessmentsApi::getAssessment(QString assessmentId) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id")});
  const HttpResponse response = co_await get(address);
  co_return reply::optionalRecord(response, &Assessment::fromJson, "assessment");
}

QCoro::Task<UserRole> AssessmentsApi::create(Json fields) const {
  const QString address = url({"assessments", "create"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createAssessment"));
  co_return reply::record(response, &UserRole::fromJson, "created assessment role");
}

QCoro::Task<Assessment> AssessmentsApi::update(QString assessmentId, Json fields) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id")});
  const HttpResponse response = co_await patch(address, std::move(fields), QStringLiteral("updateAssessment"));
  co_return reply::record(response, &Assessment::fromJson, "updated assessment");
}

QCoro::Task<> AssessmentsApi::remove(QString assessmentId) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id")});
  co_await del(address, QStringLiteral("deleteAssessment"));
}

QCoro::Task<QList<Assessment>> AssessmentsApi::getTeamAssessments() const {
  const QString address = url({"assessments", "team"});
  // One request asks for the first 200 entries and no further page follows: of 250 matching
  // assessments, the last 50 are not asked for.
  const Json body = {{"first", 200}, {"offset", 0}, {"excludeProjectManagement", true}};
  const HttpResponse response = co_await post(address, body, QStringLiteral("getTeamAssessments"));
  co_return reply::strictList<Assessment>(response, &Assessment::fromJson, "team assessments");
}

QCoro::Task<AssessmentSnapshotsPage> AssessmentsApi::listSnapshots(QString assessmentId, qint64 offset) const {
  // The offset counts snapshots, not pages. With the size fixed at 10, the third page is asked for
  // with offset 20.
  const QString address =
      url({"assessments", PathId(assessmentId, "assessment id"), "snapshots"},
          ApiQuery().add(QStringLiteral("first"), QStringLiteral("10")).add(QStringLiteral("offset"), QString::number(offset)));
  const HttpResponse response = co_await get(address, QStringLiteral("listAssessmentSnapshots"));
  const Json object = reply::object(response, "assessment snapshots");
  AssessmentSnapshotsPage page;
  page.snapshots = reply::listAt<Assessment>(object, "snapshots", &Assessment::fromJson);
  // Must come after the snapshots are read, since their number is the fallback. That fallback
  // covers this page only: 3 snapshots read at offset 20 without a "totalCount" give 3, not 23.
  page.totalCount = reply::count(object, "totalCount", page.snapshots.size());
  co_return AssessmentSnapshotsPage(page);
}

QCoro::Task<UserRole> AssessmentsApi::addUserRole(QString assessmentId, Role role, QString userId) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id"), "user-roles"});
  // The user id travels in the body, so no PathId looks at it; it is checked here, before the
  // request is sent.
  if (userId.isEmpty()) throw ArgumentError(QStringLiteral("user id must not be empty"));
  // For user "u1" the body holds {"user": {"id": "u1"}} and, beside it, the role in its wire
  // spelling.
  const Json body = {{"user", {{"id", userId.toStdString()}}}, {"role", toWire(role).toStdString()}};
  const HttpResponse response = co_await post(address, body, QStringLiteral("addAssessmentUserRole"));
  co_return reply::record(response, &UserRole::fromJson, "assessment user role");
}

// The last argument is the id of the role record, whereas `addUserRole` takes a user id in the
// same position. Both are strings, so the compiler does not notice a mix-up.
QCoro::Task<UserRole> AssessmentsApi::updateUserRole(QString assessmentId, Role role, QString roleId) const {
  const QString address = url(
      {"assessments", PathId(assessmentId, "assessment id"), "user-roles", PathId(roleId, "role id")});
  const Json body = {{"role", toWire(role).toStdString()}};
  const HttpResponse response = co_await patch(address, body, QStringLiteral("updateAssessmentUserRole"));
  co_return reply::record(response, &UserRole::fromJson, "assessment user role");
}

QCoro::Task<> AssessmentsApi::deleteUserRole(QString assessmentId, QString roleId) const {
  const QString address = url(
      {"assessments", PathId(assessmentId, "assessment id"), "user-roles", PathId(roleId, "role id")});
  co_await del(address, QStringLiteral("deleteAssessmentUserRole"));
}

}  // namespace kestrova
