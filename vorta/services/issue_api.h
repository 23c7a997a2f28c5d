#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/line_item.h"

namespace vorta {

// The body of every change of an existing issue: {"set": set} plus "remove" when given.
brenk::Json issueUpdateBody(brenk::Json set, const std::optional<brenk::Json>& remove = std::nullopt);

// Issues of the module's projects. Replies must be a JSON array (lists) or a JSON object (every
// other read); anything else, an empty body included, fails.
class IssueApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // The project's issues in the service's order.
  QCoro::Task<QList<brenk::LineItem>> listProjectIssues(QString projectId) const;
  QCoro::Task<brenk::LineItem> createProjectIssue(QString projectId, brenk::Json body) const;
  // `body` is an issue update body.
  QCoro::Task<brenk::LineItem> updateProjectIssue(QString projectId, QString issueId, brenk::Json body) const;
  QCoro::Task<brenk::LineItem> getIssue(QString issueId) const;
  QCoro::Task<brenk::LineItem> updateIssue(QString issueId, brenk::Json body) const;
};

}  // namespace vorta
