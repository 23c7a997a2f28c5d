#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/report.h"
#include "brenk_common/providers/providers.h"

namespace kestrova {

// Every report loaded so far, of any assessment, newest update first (none: 1 January 1970).
struct ReportState {
  QList<brenk::Report> reports;
  QList<brenk::Report> filteredReports;  // always the same list as `reports`
  bool isLoading = false;
};

// Orders by last update, newest first.
QList<brenk::Report> orderReports(QList<brenk::Report> reports);

class ReportController : public brenk::StateController<ReportState> {
 public:
  explicit ReportController(brenk::ProviderContainer& container);

  // Replaces the assessment's reports with the service's (others stay); a failure is logged,
  // leaves the lists and is raised.
  QCoro::Task<> loadReportsForAssessment(brenk::Assessment assessment);
  // The created report (even when the reload after it failed: it is then put in the lists), or
  // none when the service did not create it.
  QCoro::Task<std::optional<brenk::Report>> createReport(brenk::Assessment assessment);
  // True when the report is gone (a report the service no longer knows counts as deleted).
  QCoro::Task<bool> deleteReport(brenk::Report report);

 private:
  void store(QList<brenk::Report> reports, bool loading);
  brenk::ProviderContainer& container_;
};

// Kept for the run.
extern const brenk::StateControllerProvider<ReportController> reportControllerProvider;
// The reports of one assessment (keyed by its id), from the controller's state; never loads.
extern const brenk::ProviderFamily<QList<brenk::Report>, QString> reportsByAssessmentProvider;

// After the assistant changed reports of the assessment: reloads them (without waiting; a failed
// reload is logged) and raises reportsVersionProvider.
void notifyReportsChanged(brenk::ProviderContainer& container, const brenk::Assessment& assessment);

}  // namespace kestrova
