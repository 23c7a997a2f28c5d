#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/api/api_client.h"
#include "vorta/models/project_file_entry.h"

namespace vorta {

// The files of a project: its own files and images and the attachments of its tasks.
class ProjectFilesApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // The reply object's "files", "images" (source "Project") and the "attachments" of each of its
  // "lineItems" (source "Task: " and the name), sorted by name; a missing or null list
  // counts as empty.
  QCoro::Task<QList<ProjectFileEntry>> list(QString projectId) const;
};

// The entries of a files reply object, sorted by name.
QList<ProjectFileEntry> projectFileEntries(const brenk::Json& reply);

}  // namespace vorta
