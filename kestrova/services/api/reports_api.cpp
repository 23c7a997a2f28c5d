/*
 * Lists and creates reports under their assessment, and reads, changes and deletes a single report
 * by its own id. The assessment id is therefore needed for the first two calls only; later calls
 * take a report id. Each method awaits one request and decodes the reply, except deleteReport,
 * which ignores it.
 */
#include "kestrova/services/api/reports_api.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<QList<Report>> ReportsApi::listAssessmentReports(QString assessmentId) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id"), "reports"});
  const HttpResponse response = co_await get(address, QStringLiteral("listAssessmentReports"));
  co_return reply::listAt<Report>(reply::object(response, "reports"), "reports", &Report::fromJson);
}

QCoro::Task<Report> ReportsApi::createAssessmentReport(QString assessmentId, Json fields) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id"), "reports"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createAssessmentReport"));
  co_return reply::record(response, &Report::fromJson, "created report");
}

QCoro::Task<std::optional<Report>> ReportsApi::getReport(QString reportId) const {
  const QString address = url({"reports", PathId(reportId, "report id")});
  // The inherited get can be called unqualified because this class names its own reader getReport,
  // so nothing hides it. No operation name is passed here, nor in updateReport and deleteReport.
  const HttpResponse response = co_await get(address);
  co_return reply::optionalRecord(response, &Report::fromJson, "report");
}

QCoro::Task<Report> ReportsApi::updateReport(QString reportId, Json fields) const {
  const QString address = url({"reports", PathId(reportId, "report id")});
  const HttpResponse response = co_await patch(address, std::move(fields));
  co_return reply::record(response, &Report::fromJson, "updated report");
}

QCoro::Task<> ReportsApi::deleteReport(QString reportId) const {
  const QString address = url({"reports", PathId(reportId, "report id")});
  co_await del(address);
}

}  // namespace kestrova
