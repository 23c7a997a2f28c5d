#pragma once

#include <QPoint>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"

class QMenu;
class QWidget;

namespace vorta {

// What a project card does through the module's project list. Each outcome is told in a snack
// bar only while `view` (the list that started it) still exists; failures are logged too.

// Stars or unstars; a failure shows "Failed to update star: " and the error.
void toggleProjectStar(QWidget* view, brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project);
// Writes {"status": "ARCHIVED"} (archive) or {"status": "NOT_STARTED"}; "Archived "name"".
void setProjectArchived(QWidget* view, brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project,
                        bool archived);
// Asks "Delete project?" first; only the confirm button deletes.
void confirmAndDeleteProject(QWidget* view, brenk::ProviderContainer& container,
                             std::shared_ptr<brenk::Assessment> project);
// The card's actions menu ("Unarchive project" or "Archive project", then "Delete project") at
// `position`; it deletes itself when closed.
QMenu* openProjectMenu(QWidget* view, brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project,
                       const QPoint& position);

}  // namespace vorta
