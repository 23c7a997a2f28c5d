#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/providers/providers.h"
#include "vorta/models/project_file_entry.h"

namespace vorta {

// A project's files, images and task attachments, by name.
class ProjectFilesNotifier : public brenk::AsyncController<QList<ProjectFileEntry>> {
 public:
  explicit ProjectFilesNotifier(QString projectId) : projectId_(std::move(projectId)) {}

  QCoro::Task<QList<ProjectFileEntry>> build(brenk::Ref& ref) override;
  // Loading, then the list or the failure.
  QCoro::Task<> refresh();

 private:
  QCoro::Task<QList<ProjectFileEntry>> load(brenk::Ref& ref);
  QString projectId_;
};

// Keyed by project id; kept for the run.
extern const brenk::ControllerProviderFamily<ProjectFilesNotifier, QString> projectFilesProvider;

}  // namespace vorta
