/*
 * Runs the share dialog for one file or for a selection. Both public dialog functions lead to
 * showFileShare, which wraps the files in callbacks for loading, adding, removing and changing
 * users and gives them to a panel inside the dialog. The batch flag, not the number of files,
 * picks the wording and the operations, so a batch of one still goes through the functions for
 * several files. After a change succeeds, the caller's onChanged is run.
 */
#include "kestrova/screens/files/files_sharing.h"

#include "kestrova/screens/assessments/team/user_role_team_panel.h"
#include "kestrova/services/api/assessment_file_user_role_api.h"
#include "kestrova/widgets/share/share_dialog.h"

namespace kestrova {

namespace {

UserRoleTeamTexts fileShareTexts(bool batch) {
  UserRoleTeamTexts t;
  t.title = QStringLiteral("Shared Users");
  t.manageSubtitle = batch ? QStringLiteral("Manage users and their access levels for the selected files.")
                           : QStringLiteral("Manage users and their access levels for this file.");
  t.readOnlySubtitle = QStringLiteral("View shared users. Only users who can edit this assessment can manage file access.");
  t.emptyText = QStringLiteral("No shared users yet");
  t.addButtonLabel = QStringLiteral("Share User");
  t.addDialogTitle = batch ? QStringLiteral("Share Files") : QStringLiteral("Share File");
  t.addDialogDescription = batch ? QStringLiteral("Search for a user by email address to share the selected files.")
                                 : QStringLiteral("Search for a user by email address to share this file.");
  t.alreadyAddedText = batch ? QStringLiteral("This user already has access to at least one selected file")
                             : QStringLiteral("This user already has access to this file");
  t.removeDialogTitle = QStringLiteral("Remove File Access");
  t.removeDialogMessage = batch ? QStringLiteral("Are you sure you want to remove {name} from the selected files?")
                                : QStringLiteral("Are you sure you want to remove {name} from this file?");
  t.fallbackUserName = QStringLiteral("selected user");
  return t;
}

// The panel's three operations: on the one file, or walked across the selected files.
QCoro::Task<> addUser(SharedFiles files, bool batch, std::shared_ptr<brenk::User> user, brenk::Role role,
                      std::function<void()> onChanged) {
  if (batch) {
    co_await upsertUserRoleOnFiles(files, *user, role);
  } else {
    // Outside a batch the list holds the one file that showAssessmentFileShareDialog put there,
    // which is what makes first() valid. An empty list must not come this way.
    co_await AssessmentFileUserRoleApi::addAssessmentFileUser(files.first(), role, *user);
  }
  // An exception from the request leaves the coroutine before this line, so a failed change does
  // not notify the caller. The callback may be empty.
  if (onChanged) onChanged();
}

QCoro::Task<> removeUser(SharedFiles files, bool batch, std::shared_ptr<brenk::UserRole> chosen,
                         std::function<void()> onChanged) {
  if (batch) {
    co_await removeUserFromFiles(files, chosen);
  } else {
    co_await AssessmentFileUserRoleApi::removeAssessmentFileUser(files.first(), chosen);
  }
  if (onChanged) onChanged();
}

QCoro::Task<> updateRole(SharedFiles files, bool batch, std::shared_ptr<brenk::UserRole> chosen, brenk::Role role,
                         std::function<void()> onChanged) {
  // For one file, chosen is the role entry itself and can be updated directly. In a batch it
  // stands for a person across several files, so the role is written for that user on the files
  // instead. An entry without a user then has nothing to write, and returns without running
  // onChanged because nothing changed.
  if (batch) {
    if (!chosen->user) co_return;
    co_await upsertUserRoleOnFiles(files, *chosen->user, role);
  } else {
    co_await AssessmentFileUserRoleApi::updateAssessmentFileUserRole(chosen, role);
  }
  if (onChanged) onChanged();
}

QCoro::Task<> showFileShare(QWidget* context, brenk::ProviderContainer& container, bool canManage, SharedFiles files,
                            bool batch, std::function<void()> onChanged) {
  // The panel is built later, by the callback below, so the container's address is kept. The
  // container has to outlive the dialog.
  brenk::ProviderContainer* holders = &container;
  ShareConfig config;
  config.title = shareItemName(files, batch);
  config.accessSection = ShareAccessSection{[holders, canManage, files, batch, onChanged](QWidget* dialog) -> QWidget* {
    UserRoleTeamOperations ops;
    // In a batch the people of all the files are merged into one list; otherwise the single file
    // is asked for its own users.
    ops.loadUsers = [files, batch] {
      return batch ? mergedSharedUsers(files) : files.first()->getAssessmentFileUsers();
    };
    // This lambda is no coroutine itself: it returns the task of addUser, which takes its
    // parameters by value. The running task therefore does not depend on the captures, even if the
    // panel that holds the lambda goes away. The two operations below work the same way.
    ops.onAddUser = [files, batch, onChanged](std::shared_ptr<brenk::User> user, brenk::Role role) {
      return addUser(files, batch, std::move(user), role, onChanged);
    };
    ops.onRemoveUser = [files, batch, onChanged](std::shared_ptr<brenk::UserRole> chosen) {
      return removeUser(files, batch, std::move(chosen), onChanged);
    };
    ops.onUpdateRole = [files, batch, onChanged](std::shared_ptr<brenk::UserRole> chosen, brenk::Role role) {
      return updateRole(files, batch, std::move(chosen), role, onChanged);
    };
    return new UserRoleTeamPanel(*holders, fileShareTexts(batch), canManage, std::move(ops), dialog);
  }};
  co_await ShareDialog::show(context, std::move(config));
}

}  // namespace

QString shareItemName(const SharedFiles& files, bool batch) {
  // The size is tested first, so an empty list gives "0 files" and never reaches first(). Two
  // files give "2 files" whatever their names are.
  if (files.size() == 1) {
    const auto& name = files.first()->name;
    if (name && !name->isEmpty()) return *name;
    return batch ? QStringLiteral("file") : QStringLiteral("this file");
  }
  return QStringLiteral("%1 files").arg(files.size());
}

QCoro::Task<> showAssessmentFileShareDialog(QWidget* context, brenk::ProviderContainer& container, bool canManage,
                                            std::shared_ptr<brenk::AssessmentFile> file, std::function<void()> onChanged) {
  SharedFiles files;
  files << file;
  co_await showFileShare(context, container, canManage, files, false, std::move(onChanged));
}

QCoro::Task<> showAssessmentFileBatchShareDialog(QWidget* context, brenk::ProviderContainer& container, bool canManage,
                                                 SharedFiles files, std::function<void()> onChanged) {
  co_await showFileShare(context, container, canManage, std::move(files), true, std::move(onChanged));
}

}  // namespace kestrova
