/*
 * Builds a recording's share dialog and carries out what is chosen in it. showRecordShareDialog
 * copies the record's file, wires the people panel to the role calls and, when there is a file id,
 * adds a link section whose callbacks call the records share API. Adding or removing a person
 * takes two steps in a fixed order: first the role on the file, then the entry on the user's
 * account. The callbacks own what they need through shared pointers and copies, since they run
 * long after the function that made them has returned.
 */
#include "kestrova/screens/records/record_sharing.h"

#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/assessment_file_user_role_api.h"
#include "kestrova/services/api/records_share_api.h"
#include "kestrova/services/providers/assessment_files_providers.h"

namespace kestrova {

namespace {

// One read of the public link's state per opened dialog.
struct RecordPublicLinkRead {
  // Shared by the callbacks that load the initial mode and the initial link. An empty state means
  // that no read has succeeded yet.
  std::shared_ptr<brenk::HttpClientWrapper> http;
  QString fileId;
  std::optional<PublicShareLinkState> state;
};

// Keeps the first answer, so a later caller gets it without another request. If the request
// throws, state stays empty and the next caller asks again.
QCoro::Task<PublicShareLinkState> recordPublicState(std::shared_ptr<RecordPublicLinkRead> read) {
  if (!read->state) {
    const RecordsShareApi api(read->http);
    PublicShareLinkState state = co_await api.getPublicShareLink(read->fileId);
    read->state = state;
  }
  co_return PublicShareLinkState(*read->state);
}

QCoro::Task<ShareLinkMode> recordInitialMode(std::shared_ptr<RecordPublicLinkRead> read) {
  const PublicShareLinkState state = co_await recordPublicState(read);
  co_return state.active ? ShareLinkMode::publicLink : ShareLinkMode::restricted;
}

QCoro::Task<std::optional<QString>> recordInitialLink(std::shared_ptr<RecordPublicLinkRead> read) {
  const PublicShareLinkState state = co_await recordPublicState(read);
  // A link that comes with an inactive state is withheld, which matches recordInitialMode
  // reporting restricted in that case.
  co_return state.active ? state.link : std::nullopt;
}

// Client and id are taken by value, here and in the next two functions, so the coroutine's frame
// owns them while the request is running.
QCoro::Task<QString> recordRestrictedLink(std::shared_ptr<brenk::HttpClientWrapper> http, QString fileId) {
  const RecordsShareApi api(http);
  const RecordShareLink link = co_await api.createShareLink(fileId);
  co_return QString(link.link);
}

QCoro::Task<QString> recordPublicLink(std::shared_ptr<brenk::HttpClientWrapper> http, QString fileId) {
  const RecordsShareApi api(http);
  const RecordShareLink link = co_await api.createPublicShareLink(fileId);
  co_return QString(link.link);
}

QCoro::Task<> recordRevokePublicLink(std::shared_ptr<brenk::HttpClientWrapper> http, QString fileId) {
  const RecordsShareApi api(http);
  co_await api.revokePublicShareLink(fileId);
}

// The shape used both for adding and for removing, so the two always name the record alike. For
// the id "f1" it gives {"records": [{"id": "f1"}]}.
brenk::Json recordsEntryOf(const QString& fileId) {
  return brenk::Json{{"records", brenk::Json::array({brenk::Json{{"id", fileId.toStdString()}}})}};
}

QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> recordShareClient(brenk::ProviderContainer& container) {
  co_return co_await container.future(brenk::httpClientProvider);
}

}  // namespace

UserRoleTeamTexts recordShareTexts() {
  UserRoleTeamTexts t;
  t.title = QStringLiteral("Shared Users");
  t.manageSubtitle = QStringLiteral("Manage users and their access levels for this recording.");
  t.readOnlySubtitle = QStringLiteral("View shared users. Only owners and admins can manage recording access.");
  t.emptyText = QStringLiteral("No shared users yet");
  t.addButtonLabel = QStringLiteral("Share User");
  t.addDialogTitle = QStringLiteral("Share Recording");
  t.addDialogDescription = QStringLiteral("Search for a user by email address to share this recording.");
  t.alreadyAddedText = QStringLiteral("This user already has access to this recording");
  t.removeDialogTitle = QStringLiteral("Remove Recording Access");
  // {name} is passed on unfilled, so the braces have to stay in the text.
  t.removeDialogMessage = QStringLiteral("Are you sure you want to remove {name} from this recording?");
  t.fallbackUserName = QStringLiteral("selected user");
  return t;
}

// Role first, account second: if the role call throws, the account is left untouched. If the
// account update throws, the role already given stays.
QCoro::Task<> shareRecordWithUser(std::shared_ptr<brenk::AssessmentFile> file, brenk::User user, brenk::Role role) {
  std::shared_ptr<brenk::UserRole> held;
  for (const std::shared_ptr<brenk::UserRole>& candidate : file->getAssessmentFileUsers()) {
    // Entries may be null or lack a user; those are skipped. The first entry with the user's id
    // decides that this is a change of role and not a new one.
    if (candidate && candidate->user && candidate->user->id == user.id) {
      held = candidate;
      break;
    }
  }
  if (held) {
    co_await AssessmentFileUserRoleApi::updateAssessmentFileUserRole(held, role);
  } else {
    co_await AssessmentFileUserRoleApi::addAssessmentFileUser(file, role, user);
  }
  brenk::User::UpdateInput input;
  input.setInput = recordsEntryOf(file->id);
  input.updateCurrent = false;
  co_await user.update(std::move(input));
}

QCoro::Task<> removeRecordFromUser(std::shared_ptr<brenk::AssessmentFile> file, std::shared_ptr<brenk::UserRole> userRole) {
  if (!userRole || !userRole->user) co_return;
  // Held separately, so the account step still has its user whatever the removal does to userRole.
  const std::shared_ptr<brenk::User> user = userRole->user;
  co_await AssessmentFileUserRoleApi::removeAssessmentFileUser(file, userRole);
  brenk::User::UpdateInput input;
  input.removeInput = recordsEntryOf(file->id);
  input.updateCurrent = false;
  co_await user->update(std::move(input));
}

// The callbacks are plain lambdas that call coroutines taking their arguments by value. If a
// lambda were itself a coroutine, its captures would live in the closure and could vanish while a
// request is pending.
ShareLinkSection recordShareLinkSection(std::shared_ptr<brenk::HttpClientWrapper> http, QString fileId) {
  // One read per section, captured by both loaders below, which is what lets them share an answer.
  auto read = std::make_shared<RecordPublicLinkRead>(RecordPublicLinkRead{http, fileId, std::nullopt});
  ShareLinkSection link;
  link.canChangeMode = true;
  link.initialMode = ShareLinkMode::restricted;
  link.loadInitialMode = [read] { return recordInitialMode(read); };
  link.loadInitialLink = [read] { return recordInitialLink(read); };
  link.createRestrictedLink = [http, fileId] { return recordRestrictedLink(http, fileId); };
  link.createPublicLink = [http, fileId] { return recordPublicLink(http, fileId); };
  link.revokePublicLink = [http, fileId] { return recordRevokePublicLink(http, fileId); };
  link.restrictedDescription = QStringLiteral("Only people with access can open the link");
  link.publicDescription = QStringLiteral("Anyone on the internet with the link can view");
  return link;
}

// The container is kept by pointer in the panel's factory and in the finished handler, so it has
// to outlive the dialog. The record is a copy, so later changes to the caller's record do not
// reach an open dialog.
QCoro::Task<> showRecordShareDialog(QWidget* context, brenk::ProviderContainer& container, RecordItem record) {
  QPointer<QWidget> guard(context);
  brenk::ProviderContainer* holders = &container;
  // Every people operation that needs the file works on this one copy, so loadUsers reads the same
  // object that adding and removing were given.
  auto file = std::make_shared<brenk::AssessmentFile>(record.assessmentFile);
  const bool canManage = canManageAssessmentFile(*file, container);
  ShareConfig config;
  config.title = record.displayTitle();
  config.accessSection = ShareAccessSection{[holders, canManage, file](QWidget* dialog) -> QWidget* {
    UserRoleTeamOperations ops;
    ops.loadUsers = [file] { return file->getAssessmentFileUsers(); };
    ops.onAddUser = [file](std::shared_ptr<brenk::User> user, brenk::Role role) {
      return shareRecordWithUser(file, *user, role);
    };
    ops.onRemoveUser = [file](std::shared_ptr<brenk::UserRole> chosen) { return removeRecordFromUser(file, std::move(chosen)); };
    // Touches the role alone: a person already on the list needs no new entry on the account.
    ops.onUpdateRole = [](std::shared_ptr<brenk::UserRole> chosen, brenk::Role role) {
      return AssessmentFileUserRoleApi::updateAssessmentFileUserRole(std::move(chosen), role);
    };
    return new UserRoleTeamPanel(*holders, recordShareTexts(), canManage, std::move(ops), dialog);
  }};
  // Without a file id there is nothing to link to, so the dialog shows the people alone and no
  // client is awaited.
  if (!record.fileId.isEmpty()) {
    std::shared_ptr<brenk::HttpClientWrapper> http;
    try {
      http = co_await recordShareClient(container);
    } catch (...) {
      // Without the shared client there is no dialog.
      co_return;
    }
    config.linkSection = recordShareLinkSection(http, record.fileId);
  }
  // The page may have been closed while the client was awaited, and it is to be the dialog's
  // parent.
  if (!guard) co_return;
  auto* dialog = new ShareDialog(std::move(config), guard);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // However it closes, the records are read again (their people may have changed).
  QObject::connect(dialog, &QDialog::finished, dialog, [holders] { holders->invalidate(recordsListProvider); });
  // open() returns at once, so the coroutine finishes while the dialog is still up;
  // WA_DeleteOnClose frees it later.
  dialog->open();
}

}  // namespace kestrova
