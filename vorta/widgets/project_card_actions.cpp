/*
 * Carries out the star, archive and delete commands of a project card and builds the menu that
 * offers the last two. A menu choice leads to the archive or the delete command, and deleting
 * first passes through a confirmation dialog. The commands start an asynchronous call on the
 * project notifier through spawnFor, tied to the list widget, so the outcome arrives later in a
 * callback. The container is only borrowed and has to outlive open menus, open dialogs and running
 * calls.
 */
#include "vorta/widgets/project_card_actions.h"

#include <QMenu>
#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/settings/settings_parts.h"
#include "vorta/utils/project_list_rules.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

namespace {

// The name in straight quotes for the success texts: "project" when it has none.
QString quotedShortName(const brenk::Assessment& project) {
  // The fallback covers only an absent name: Alpha gives "Alpha" and no name gives "project",
  // while a name that is present but empty gives two bare quotes.
  return QLatin1Char('"') + project.name.value_or(QStringLiteral("project")) + QLatin1Char('"');
}

void reportCardFailure(QWidget* view, const QString& prefix, std::exception_ptr failure) {
  const QString text = prefix + brenk::errorText(failure);
  brenk::logError(text);
  showTaskError(view, text);
}

}  // namespace

void toggleProjectStar(QWidget* view, brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project) {
  ProjectNotifier& projects = container.notifier(projectProvider);
  // Success is silent here; only the failure callback shows a message.
  brenk::spawnFor(
      view, projects.toggleStar(project), [](std::shared_ptr<brenk::Assessment>) {},
      [view](std::exception_ptr failure) {
        const QString text = QStringLiteral("Failed to update star: ") + brenk::errorText(failure);
        brenk::logError(text);
        showTaskError(view, text);
      });
  // A failure after the view is gone is still logged.
}

void setProjectArchived(QWidget* view, brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project,
                        bool archived) {
  ProjectNotifier& projects = container.notifier(projectProvider);
  brenk::Json changes = brenk::Json::object();
  changes["status"] = archived ? "ARCHIVED" : "NOT_STARTED";
  // Both texts are fixed before the call starts, so the message names the project as it was when
  // the user acted.
  const QString done = (archived ? QStringLiteral("Archived ") : QStringLiteral("Unarchived ")) + quotedShortName(*project);
  const QString failed = archived ? QStringLiteral("Failed to archive project: ") : QStringLiteral("Failed to unarchive project: ");
  brenk::spawnFor(
      view, projects.updateProject(project, std::move(changes)),
      [view, done](std::shared_ptr<brenk::Assessment>) { showTaskMessage(view, done); },
      [view, failed](std::exception_ptr failure) { reportCardFailure(view, failed, failure); });
}

void confirmAndDeleteProject(QWidget* view, brenk::ProviderContainer& container,
                             std::shared_ptr<brenk::Assessment> project) {
  const QString text = QStringLiteral("This will delete \"") + projectDisplayName(*project) +
                       QStringLiteral("\" and all of its tasks. This action cannot be undone.");
  // The confirm callback runs after this function has returned, so it keeps a pointer to the
  // container, a guarded pointer to the view and a shared reference to the project.
  brenk::ProviderContainer* holders = &container;
  QPointer<QWidget> owner(view);
  openConfirmation(view, QStringLiteral("Delete project?"), text, QStringLiteral("Delete"), [owner, holders, project] {
    // If the list was destroyed while the dialog stood open, confirming does nothing and no delete
    // is sent.
    if (!owner) return;
    QWidget* target = owner.data();
    const QString done = QStringLiteral("Deleted ") + quotedShortName(*project);
    brenk::spawnFor(
        target, holders->notifier(projectProvider).deleteProject(project), [target, done] { showTaskMessage(target, done); },
        [target](std::exception_ptr failure) {
          reportCardFailure(target, QStringLiteral("Failed to delete project: "), failure);
        });
  });
}

QMenu* openProjectMenu(QWidget* view, brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project,
                       const QPoint& position) {
  const brenk::ColorScheme& scheme = brenk::themeFor(view).colorScheme;
  auto* menu = new QMenu(view);
  menu->setObjectName(QStringLiteral("project_menu_popup_") + project->id);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Read once: icon, label and action data all follow this value, even if the status changes while
  // the menu is open.
  const bool archived = project->status == brenk::ProcessingStatus::archived;
  QAction* toggle = menu->addAction(
      brenk::iconFontIcon(archived ? projectglyphs::unarchive : projectglyphs::archive, scheme.onSurface, 18),
      archived ? QStringLiteral("Unarchive project") : QStringLiteral("Archive project"));
  // The handler below decides by this data, not by the label, so labels can be reworded freely.
  toggle->setData(archived ? QStringLiteral("unarchive") : QStringLiteral("archive"));
  QAction* remove = menu->addAction(brenk::iconFontIcon(projectglyphs::deleteOutline, scheme.error, 18),
                                    QStringLiteral("Delete project"));
  remove->setData(QStringLiteral("delete"));
  brenk::ProviderContainer* holders = &container;
  QPointer<QWidget> owner(view);
  QObject::connect(menu, &QMenu::triggered, menu, [owner, holders, project](QAction* action) {
    if (!owner) return;
    const QString value = action->data().toString();
    if (value == QLatin1String("delete")) {
      confirmAndDeleteProject(owner, *holders, project);
    } else {
      // Every value but "delete" lands here: "archive" passes true, "unarchive" passes false and
      // so writes NOT_STARTED. A further menu action needs its own branch above.
      setProjectArchived(owner, *holders, project, value == QLatin1String("archive"));
    }
  });
  // popup does not wait for a choice, so the caller gets the menu while it is still open and must
  // not use the pointer after it closes.
  menu->popup(position);
  return menu;
}

}  // namespace vorta
