#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/report.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

// The dashboard's summary: recent and upcoming work and the reports of the recent work.
struct AssessmentState {
  QList<std::shared_ptr<brenk::Assessment>> recentAssessments;    // ≤ 20 SUCCEEDED/IN_PROGRESS, newest first
  QList<std::shared_ptr<brenk::Assessment>> upcomingAssessments;  // ≤ 20 DRAFT, earliest inspection first
  QList<std::shared_ptr<brenk::Report>> reports;                  // of every recent one, before the cut
  bool isLoading = false;                                         // always false

  AssessmentState copyWith(std::optional<QList<std::shared_ptr<brenk::Assessment>>> recent = std::nullopt,
                           std::optional<QList<std::shared_ptr<brenk::Assessment>>> upcoming = std::nullopt,
                           std::optional<QList<std::shared_ptr<brenk::Report>>> reports = std::nullopt) const;
};

// Builds the summary from one page of assessments.
AssessmentState summarizeAssessments(const QList<std::shared_ptr<brenk::Assessment>>& page);

// Kept for the run; its operations change assessments and keep the lists current. Failures are
// ApiError "Failed to <action> assessment(s): <cause>" with the ASSESSMENT_..._ERROR codes.
class AssessmentController : public brenk::AsyncController<AssessmentState> {
 public:
  QCoro::Task<AssessmentState> build(brenk::Ref& ref) override;
  // The new assessment (the creator's role's). `data` is copied; a given property is linked
  // as {"id": ...}. A failure leaves the previous value and reaches the caller as it is.
  QCoro::Task<std::shared_ptr<brenk::Assessment>> createAssessment(brenk::Json data,
                                                                   std::shared_ptr<brenk::Property> property = {});
  // `changes` are sent as given; a "dateInspected" or "status" given as a time or a status is
  // written in its wire form by the caller's Json (see assessmentChanges).
  QCoro::Task<> updateAssessment(std::shared_ptr<brenk::Assessment> assessment, brenk::Json changes);
  // Deletes, then drops the assessment and its reports from the value without a new fetch.
  QCoro::Task<> deleteAssessment(std::shared_ptr<brenk::Assessment> assessment);

 private:
  QCoro::Task<AssessmentState> fetch(std::shared_ptr<brenk::User> user);
};

// The changes of an update with a status and an inspection date in their wire forms.
brenk::Json assessmentChanges(brenk::Json changes, std::optional<brenk::ProcessingStatus> status = std::nullopt,
                              std::optional<brenk::DateTime> dateInspected = std::nullopt);

// Every assessment of the user, 200 a request, newest first; dropped when unwatched. Signed out:
// "Failed to fetch all assessments: User not logged in" (ASSESSMENT_FETCH_ERROR).
extern const brenk::FutureProvider<QList<std::shared_ptr<brenk::Assessment>>> allAssessmentsProvider;
extern const brenk::ControllerProvider<AssessmentController> assessmentControllerProvider;

// The team's assessments, newest first; empty when signed out or on any failure.
class TeamAssessmentsNotifier : public brenk::AsyncController<QList<std::shared_ptr<brenk::Assessment>>> {
 public:
  QCoro::Task<QList<std::shared_ptr<brenk::Assessment>>> build(brenk::Ref& ref) override;
};
extern const brenk::ControllerProvider<TeamAssessmentsNotifier> teamAssessmentsProvider;

// The number of all assessments of the user (0 signed out); kept for the run.
class AssessmentTotalCount : public brenk::AsyncController<qint64> {
 public:
  QCoro::Task<qint64> build(brenk::Ref& ref) override;
};
extern const brenk::ControllerProvider<AssessmentTotalCount> assessmentTotalCountProvider;

// The page of the dashboard's assessment list, from 1.
class AssessmentPagination : public brenk::StateController<int> {
 public:
  AssessmentPagination() : brenk::StateController<int>(1) {}
  // Ignored unless page > 0.
  void setPage(int page);
  void reset() { setState(1); }
};
extern const brenk::StateControllerProvider<AssessmentPagination> assessmentPaginationProvider;

// The dashboard's refresh: first page, and the lists and figures fetched anew.
void refreshDashboard(brenk::ProviderContainer& container);

// Whether the signed-in user holds OWNER or ADMIN on the assessment itself.
bool canEditAssessment(const brenk::Assessment& assessment, brenk::ProviderContainer& container);
// The owner's name, else its e-mail, else "Unknown" (also without an owner).
QString getOwnerDisplayName(const brenk::Assessment& assessment);

}  // namespace kestrova
