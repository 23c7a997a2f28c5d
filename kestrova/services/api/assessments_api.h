#pragma once

#include <QList>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// One page of an assessment's snapshots (themselves assessment records, at most 10 a page).
struct AssessmentSnapshotsPage {
  QList<brenk::Assessment> snapshots;
  qint64 totalCount = 0;  // the reply's "totalCount", else the number of snapshots read
};

// Assessments: one, create, update, delete, the team's list, snapshots and the people on one.
class AssessmentsApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // None when the reply body is empty.
  QCoro::Task<std::optional<brenk::Assessment>> getAssessment(QString assessmentId) const;
  // The creator's role on the new assessment; the new assessment is that role's assessment.
  QCoro::Task<brenk::UserRole> create(brenk::Json fields) const;
  QCoro::Task<brenk::Assessment> update(QString assessmentId, brenk::Json fields) const;
  QCoro::Task<> remove(QString assessmentId) const;
  // The reply must be a list of objects only.
  QCoro::Task<QList<brenk::Assessment>> getTeamAssessments() const;
  // The page of 10 snapshots starting at `offset`.
  QCoro::Task<AssessmentSnapshotsPage> listSnapshots(QString assessmentId, qint64 offset) const;
  QCoro::Task<brenk::UserRole> addUserRole(QString assessmentId, brenk::Role role, QString userId) const;
  QCoro::Task<brenk::UserRole> updateUserRole(QString assessmentId, brenk::Role role, QString roleId) const;
  QCoro::Task<> deleteUserRole(QString assessmentId, QString roleId) const;
};

}  // namespace kestrova
