#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/processing_status.h"

namespace vorta {

// The projects of the signed-in user (assessments of the project-management kind). Replies must
// be a JSON array (the list) or a JSON object (every other read); anything else fails.
class ProjectApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  QCoro::Task<QList<brenk::Assessment>> list() const;
  // {"name", "description" only when given and not empty, "status" as its wire name}.
  QCoro::Task<brenk::Assessment> create(QString name, std::optional<QString> description,
                                        brenk::ProcessingStatus status) const;
  // Sends `changes` unchanged as the body.
  QCoro::Task<brenk::Assessment> update(QString projectId, brenk::Json changes) const;
  // PUT (star) or DELETE (unstar) on the project's star.
  QCoro::Task<brenk::Assessment> setStarred(QString projectId, bool starred) const;
  // The reply is not read.
  QCoro::Task<> remove(QString projectId) const;
  // GET "pm/projects/slug-availability" with the query "slug" and "excludeId": true only when the
  // reply object's "available" is the boolean true.
  QCoro::Task<bool> isSlugAvailable(QString slug, QString excludeProjectId) const;
};

}  // namespace vorta
