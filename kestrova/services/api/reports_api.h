#pragma once

#include <QList>
#include <optional>

#include "brenk_common/models/report.h"
#include "brenk_common/api/api_client.h"
#include "kestrova/services/api/share_link_api.h"

namespace kestrova {

// An assessment's reports and their share links: a link for people with access, and a public
// link anyone holding it may open until it is revoked.
class ReportsApi : public ShareLinkApi<ReportShareLink> {
 public:
  explicit ReportsApi(std::shared_ptr<brenk::HttpClientWrapper> http, std::optional<QString> baseUrl = std::nullopt)
      : ShareLinkApi(std::move(http), std::move(baseUrl), {"reports", "report id", "Report"}) {}

  // From the reply's "reports".
  QCoro::Task<QList<brenk::Report>> listAssessmentReports(QString assessmentId) const;
  QCoro::Task<brenk::Report> createAssessmentReport(QString assessmentId, brenk::Json fields) const;
  // None when the reply body is empty; a missing report is the wrapper's ApiError "HTTP_404".
  QCoro::Task<std::optional<brenk::Report>> getReport(QString reportId) const;
  QCoro::Task<brenk::Report> updateReport(QString reportId, brenk::Json fields) const;
  QCoro::Task<> deleteReport(QString reportId) const;
};

}  // namespace kestrova
