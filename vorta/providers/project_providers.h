#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/json.h"

namespace vorta {

// The projects the signed-in user sees; the records are shared with the views.
using ProjectList = QList<std::shared_ptr<brenk::Assessment>>;

// The module's project list and every project-level write. The list is ordered by "updatedAt",
// newest first, undated projects last. The user is read (not watched) when the list is fetched:
// with nobody signed in it is empty and nothing is sent. Writes change the list locally; their
// failures reach the caller and leave the list as it was.
class ProjectNotifier : public brenk::AsyncController<ProjectList> {
 public:
  QCoro::Task<ProjectList> build(brenk::Ref& ref) override;

  // Loading without the previous list, then the fetched list or the failure.
  QCoro::Task<> refresh();

  // Refused with a StateError "Cannot create project: no authenticated user." while nobody is
  // signed in. The created project goes first in the list.
  QCoro::Task<std::shared_ptr<brenk::Assessment>> createProject(QString name, std::optional<QString> description,
                                                                brenk::ProcessingStatus status);
  // Sends `changes` unchanged; the reply replaces the entries of the same id.
  QCoro::Task<std::shared_ptr<brenk::Assessment>> updateProject(std::shared_ptr<brenk::Assessment> project,
                                                                brenk::Json changes);
  // Stars an unstarred project (none counts as unstarred) and unstars a starred one.
  QCoro::Task<std::shared_ptr<brenk::Assessment>> toggleStar(std::shared_ptr<brenk::Assessment> project);
  // Every entry of the project's id leaves the list.
  QCoro::Task<> deleteProject(std::shared_ptr<brenk::Assessment> project);

 private:
  QCoro::Task<ProjectList> fetch();
  ProjectList currentList() const;
  void replaceInList(const std::shared_ptr<brenk::Assessment>& project);
};

// Newest "updatedAt" first; undated projects after all dated ones, in their order.
void sortProjectsByUpdate(ProjectList& projects);

// Kept for the run; fetched when first read or watched.
extern const brenk::ControllerProvider<ProjectNotifier> projectProvider;

}  // namespace vorta
