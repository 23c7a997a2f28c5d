/*
 * Keeps the reports loaded so far in one shared state and changes it as reports are fetched,
 * created and deleted on the service. The controller's operations are coroutines that obtain the
 * HTTP client, call ReportsApi and then pass the new list through store, which sorts it and
 * publishes it. Creating and deleting finish with a reload of the assessment concerned, so the
 * service's answer replaces local guesses. The controller can be destroyed while a call is
 * waiting, so each coroutine holds a QPointer to it and tests that before touching the state
 * again. reportsByAssessmentProvider only selects from this state, and notifyReportsChanged starts
 * a reload from outside.
 */
#include "kestrova/services/providers/report_providers.h"

#include <QPointer>
#include <algorithm>

#include "brenk_common/api/api_error.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/api/reports_api.h"
#include "kestrova/services/providers/change_counters.h"

using namespace brenk;

namespace kestrova {

namespace {

QString assessmentIdOf(const Report& report) { return report.assessment ? report.assessment->id : QString(); }

QCoro::Task<std::shared_ptr<HttpClientWrapper>> sharedClientOf(ProviderContainer& container) {
  auto client = co_await container.future(httpClientProvider);
  co_return std::shared_ptr<HttpClientWrapper>(client);
}

}  // namespace

QList<Report> orderReports(QList<Report> reports) {
  // A report without an update time counts as 1970 and sinks to the end; reports with equal times
  // keep their relative order.
  static const DateTime epoch = DateTime::fromParts(1970, 1, 1);
  std::stable_sort(reports.begin(), reports.end(), [](const Report& a, const Report& b) {
    return a.updatedAt.value_or(epoch) > b.updatedAt.value_or(epoch);
  });
  return reports;
}

ReportController::ReportController(ProviderContainer& container)
    : StateController(ReportState()), container_(container) {}

// Changes to the lists go through here, which keeps them sorted and filteredReports equal to
// reports. The state is built anew, so the caller has to say whether a load is still running.
void ReportController::store(QList<Report> reports, bool loading) {
  ReportState next;
  next.reports = orderReports(std::move(reports));
  next.filteredReports = next.reports;
  next.isLoading = loading;
  setState(next);
}

QCoro::Task<> ReportController::loadReportsForAssessment(Assessment assessment) {
  QPointer<ReportController> self(this);
  // Starting from a copy of the state keeps the present reports visible while loading.
  ReportState loading = state();
  loading.isLoading = true;
  setState(loading);
  std::exception_ptr failure;
  QList<Report> fetched;
  try {
    // From here to the end of the try block only locals and the by-value parameter are used after
    // a suspension, so self needs no test until the state is touched.
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> obtain = sharedClientOf(container_);
    const auto http = co_await std::move(obtain);
    const ReportsApi api(http);
    fetched = co_await api.listAssessmentReports(assessment.id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("ReportProvider: Error loading reports for assessment: ") + errorText(failure) +
             QLatin1Char('\n') + errorText(failure));
    if (self) {
      // Only the loading flag is reset, on the state as it is now; without this it would stay true
      // after a failure.
      ReportState next = state();
      next.isLoading = false;
      setState(next);
    }
    std::rethrow_exception(failure);
  }
  if (!self) co_return;
  QList<Report> reports;
  // The state is read again after the wait, so changes made meanwhile are kept. With A1, B1 and B2
  // listed, a load of B that returns B3 leaves A1 and B3. Reports without an assessment also stay.
  for (const Report& report : state().reports) {
    if (!report.assessment || report.assessment->id != assessment.id) reports.push_back(report);
  }
  reports.append(fetched);
  store(reports, false);
  logInfo(QStringLiteral("ReportProvider: Refreshed %1 reports for assessment %2").arg(fetched.size()).arg(assessment.id));
}

QCoro::Task<std::optional<Report>> ReportController::createReport(Assessment assessment) {
  QPointer<ReportController> self(this);
  std::optional<Report> created;
  try {
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> obtain = sharedClientOf(container_);
    const auto http = co_await std::move(obtain);
    const ReportsApi api(http);
    const Json body{{"contentFormat", "MARKDOWN"}, {"status", "NOT_STARTED"}};
    created = co_await api.createAssessmentReport(assessment.id, body);
  } catch (...) {
    logError(QStringLiteral("ReportProvider: Error creating report: ") + errorText(std::current_exception()));
    co_return std::nullopt;
  }
  // With the controller gone there is no list to update, but the report was created and is still
  // returned.
  if (!self) co_return std::optional<Report>(created);
  bool reloaded = true;
  try {
    QCoro::Task<> reload = loadReportsForAssessment(assessment);
    co_await std::move(reload);
  } catch (...) {
    // The error is not logged again, because loadReportsForAssessment has already done so before
    // raising it.
    reloaded = false;
  }
  // The report exists on the service even when the reload failed: the lists show it.
  if (!reloaded && self) {
    QList<Report> reports = state().reports;
    // The lists may have changed during the reload, so the id is checked first to avoid showing
    // the report twice.
    const bool listed = std::any_of(reports.begin(), reports.end(), [&](const Report& r) { return r.id == created->id; });
    if (!listed) {
      Report shown = *created;
      // reportsByAssessmentProvider finds reports by their assessment's id, so one without an
      // assessment would not show up there. Only the listed copy is completed; the returned report
      // stays as the service sent it.
      if (!shown.assessment) shown.assessment = std::make_shared<Assessment>(assessment);
      reports.push_back(shown);
      store(reports, false);
    }
  }
  co_return std::optional<Report>(created);
}

QCoro::Task<bool> ReportController::deleteReport(Report report) {
  QPointer<ReportController> self(this);
  // Holds the guarded pointer and a copy of the id, so it can run after any wait and does nothing
  // once the controller is gone. It passes on the current isLoading, since another load may be
  // under way.
  const auto removeFromLists = [self, id = report.id] {
    if (!self) return;
    QList<Report> rest;
    for (const Report& r : self->state().reports) {
      if (r.id != id) rest.push_back(r);
    }
    self->store(rest, self->state().isLoading);
  };
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> obtain = sharedClientOf(container_);
    const auto http = co_await std::move(obtain);
    const ReportsApi api(http);
    co_await api.deleteReport(report.id);
    // Removing the report before the reload keeps it out of the lists even if the reload fails.
    removeFromLists();
    if (report.assessment && self) {
      QCoro::Task<> reload = self->loadReportsForAssessment(*report.assessment);
      co_await std::move(reload);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return true;
  QString message = errorText(failure);
  bool alreadyGone = false;
  try {
    // Rethrowing lets the handlers sort the failure by type: an ApiError supplies its own message
    // and code, anything else keeps the general error text.
    std::rethrow_exception(failure);
  } catch (const ApiError& error) {
    message = error.message();
    // Either sign is enough: the code HTTP_404, or the phrase in any letter case, such as "Report
    // not found".
    alreadyGone = error.code() == QStringLiteral("HTTP_404") || message.toLower().contains("report not found");
  } catch (...) {
  }
  logError(QStringLiteral("ReportProvider: Error deleting report ") + report.id + QStringLiteral(": ") + message);
  if (alreadyGone) {
    removeFromLists();
    co_return true;
  }
  co_return false;
}

const StateControllerProvider<ReportController> reportControllerProvider(
    QStringLiteral("reportControllerProvider"),
    [](Ref& ref) {
      ref.markUserScoped();
      return std::make_unique<ReportController>(ref.container());
    },
    Lifetime::KeepAlive);

const ProviderFamily<QList<Report>, QString> reportsByAssessmentProvider(
    QStringLiteral("reportsByAssessmentProvider"), [](Ref& ref, const QString& assessmentId) {
      QList<Report> out;
      for (const Report& report : ref.watch(reportControllerProvider).reports) {
        // assessmentIdOf gives an empty id for a report without an assessment, so without the
        // second test an empty key would collect all of those.
        if (assessmentIdOf(report) == assessmentId && !assessmentId.isEmpty()) out.push_back(report);
      }
      return out;
    });

void notifyReportsChanged(ProviderContainer& container, const Assessment& assessment) {
  // The lambda captures nothing and takes its values as parameters, because a coroutine keeps its
  // parameters but not the captures of a temporary lambda. The assessment is copied; the container
  // is a reference and must outlive the reload. Errors are caught inside since no caller awaits
  // the task.
  spawn([](ProviderContainer& holders, Assessment which) -> QCoro::Task<> {
    try {
      QCoro::Task<> reload = holders.notifier(reportControllerProvider).loadReportsForAssessment(which);
      co_await std::move(reload);
    } catch (...) {
      logError(QStringLiteral("ReportProvider: Error refreshing reports after agent tool: ") +
               errorText(std::current_exception()));
    }
  }(container, assessment));
  // Raised without waiting for the reload to finish, so it also happens when the reload later
  // fails.
  raiseChangeCounter(container, reportsVersionProvider);
}

}  // namespace kestrova
