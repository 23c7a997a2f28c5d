#pragma once

#include <QList>
#include <optional>

#include "brenk_common/models/report.h"
#include "kestrova/services/api/api_client.h"
#include "kestrova/services/api/share_link.h"

namespace kestrova {

// An assessment's reports and their share links: a link for people with access, and a public
// link anyone holding it may open until it is revoked.
class ReportsApi : public ApiClient {
 public:
  using ApiClient::ApiClient;

  // From the reply's "reports".
  QCoro::Task<QList<brenk::Report>> listAssessmentReports(QString assessmentId) const;
  QCoro::Task<brenk::Report> createAssessmentReport(QString assessmentId, brenk::Json fields) const;
  // None when the reply body is empty; a missing report is the wrapper's ApiError "HTTP_404".
  QCoro::Task<std::optional<brenk::Report>> getReport(QString reportId) const;
  QCoro::Task<brenk::Report> updateReport(QString reportId, brenk::Json fields) const;
  QCoro::Task<> deleteReport(QString reportId) const;
  QCoro::Task<ReportShareLink> createShareLink(QString reportId) const;
  QCoro::Task<ReportShareLink> createPublicShareLink(QString reportId) const;
  QCoro::Task<PublicShareLinkState> getPublicShareLink(QString reportId) const;
  QCoro::Task<> revokePublicShareLink(QString reportId) const;
};

}  // namespace kestrova
