#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/services/upload_services.h"

namespace vorta {

// The attachments of an issue. The list must be a JSON array and a registered file an object.
class IssueAttachmentApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  QCoro::Task<QList<brenk::AssessmentFile>> list(QString issueId) const;
  // Registers an uploaded file: {"name", "bucket", "key", "contentType", "size"} in that order.
  QCoro::Task<brenk::AssessmentFile> add(QString issueId, brenk::UploadedFileData file) const;
  // The reply is not read.
  QCoro::Task<> remove(QString issueId, QString fileId) const;
};

}  // namespace vorta
