#pragma once

#include <QCoroTask>
#include <QString>

#include "brenk_common/api/api_client.h"
#include "brenk_common/services/upload_services.h"

namespace vorta {

// The registrations of files uploaded for a project; each gives the registered record's id.
class ProjectUploadApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // POST "assessment-images" {"assessment": {"id"}, "name", "image": {"id" of the stored object}}.
  QCoro::Task<QString> registerImage(QString projectId, brenk::UploadedFileData file) const;
  // POST "assessments/<id>/files" {"name", "key", "bucket", "contentType", "size"}.
  QCoro::Task<QString> registerFile(QString projectId, brenk::UploadedFileData file) const;
  // POST "pm/projects/<id>/files" {"name", "bucket", "key", "contentType", "size", "isImage"}.
  QCoro::Task<QString> registerProjectFile(QString projectId, brenk::UploadedFileData file, bool isImage) const;
};

}  // namespace vorta
