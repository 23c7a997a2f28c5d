/*
 * Shows the team panel of one assessment in a scroll area and hands it the requests behind its
 * buttons. Each request waits for the HTTP client and calls AssessmentsApi; an addition or a
 * removal then stores a new role list in the tab's own copy of the assessment. The panel reads
 * that copy back through loadUsers once the request has finished, so the list has to be stored
 * before the operation returns. Exceptions are not caught here: they reach the panel, which shows
 * them.
 */
#include "kestrova/screens/assessments/team/assessment_team_tab.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/screens/assessments/team/user_role_team_panel.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/services/api/assessments_api.h"
#include "kestrova/services/providers/assessment_providers.h"

namespace kestrova {

using team::UserRolePtr;

namespace {

// The panel passes removeDialogMessage together with the member's record to team::removeQuestion
// before it asks, so {name} stays a placeholder here.
UserRoleTeamTexts assessmentTeamTexts() {
  UserRoleTeamTexts t;
  t.title = QStringLiteral("Team Members");
  t.manageSubtitle = QStringLiteral("Manage users and their access levels for this assessment.");
  t.readOnlySubtitle = QStringLiteral("View team members. Only owners and admins can manage users.");
  t.emptyText = QStringLiteral("No team members yet");
  t.addButtonLabel = QStringLiteral("Add User");
  t.addDialogTitle = QStringLiteral("Add User to Assessment");
  t.addDialogDescription = QStringLiteral("Type an email address to find a user and add them to this assessment.");
  t.alreadyAddedText = QStringLiteral("This user is already part of the assessment");
  t.removeDialogTitle = QStringLiteral("Remove User");
  t.removeDialogMessage = QStringLiteral("Are you sure you want to remove {name} from this assessment?");
  t.fallbackUserName = QStringLiteral("selected user");
  return t;
}

// Throws before the container is touched when the tab is already gone; the error reaches the
// caller at its co_await, like a failure of the client itself.
QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> httpOfTeamTab(QPointer<QObject> alive, brenk::ProviderContainer* container) {
  if (!alive) throw brenk::StateError(QStringLiteral("The team tab was closed"));
  QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
  std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
  co_return http;
}

}  // namespace

AssessmentTeamTab::AssessmentTeamTab(brenk::ProviderContainer& container, const brenk::Assessment& assessment,
                                     QWidget* parent)
    : QWidget(parent), container_(container), assessment_(assessment) {
  setObjectName(QStringLiteral("assessmentTeamTab"));
  // self turns null when the tab is destroyed, but as a QPointer to QObject it can't reach
  // assessment_; tab gives that access and can't tell whether the tab still exists.
  QPointer<QObject> self(this);
  AssessmentTeamTab* tab = this;
  brenk::ProviderContainer* box = &container_;
  UserRoleTeamOperations ops;
  ops.loadUsers = [tab] { return tab->assessment_.getAssessmentUsers(); };
  ops.onAddUser = [self, tab, box](std::shared_ptr<brenk::User> user, brenk::Role role) -> QCoro::Task<> {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = httpOfTeamTab(self, box);
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const AssessmentsApi api(http);
    QCoro::Task<brenk::UserRole> adding = api.addUserRole(tab->assessment_.id, role, user->id);
    brenk::UserRole added = co_await std::move(adding);
    if (!self) co_return;
    // The panel takes a member's name and email from the record's user, so a reply that lacks one
    // gets the user that was picked.
    if (!added.user) added.user = user;
    QList<UserRolePtr> roles = tab->assessment_.getAssessmentUsers();
    roles << std::make_shared<brenk::UserRole>(std::move(added));
    tab->assessment_.userRoles = roles;
  };
  ops.onRemoveUser = [self, tab, box](UserRolePtr role) -> QCoro::Task<> {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = httpOfTeamTab(self, box);
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const AssessmentsApi api(http);
    const QString roleId = role->id;
    QCoro::Task<> removing = api.deleteUserRole(tab->assessment_.id, roleId);
    co_await std::move(removing);
    if (!self) co_return;
    QList<UserRolePtr> roles = tab->assessment_.getAssessmentUsers();
    // Matches by id, not by pointer, so every record with this id goes; null entries stay in the
    // list.
    roles.removeIf([&](const UserRolePtr& r) { return r && r->id == roleId; });
    tab->assessment_.userRoles = roles;
  };
  ops.onUpdateRole = [self, tab, box](UserRolePtr role, brenk::Role newRole) -> QCoro::Task<> {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = httpOfTeamTab(self, box);
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const AssessmentsApi api(http);
    QCoro::Task<brenk::UserRole> updating = api.updateUserRole(tab->assessment_.id, newRole, role->id);
    (void)co_await std::move(updating);  // the panel writes the new role into the record
  };

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(scroll);
  auto* column = new QVBoxLayout(inner);
  // Read once, while the tab is built: a window of 767 px gives margins of 12, one of 768 px gives
  // 24, and so does a missing parent.
  const bool narrow = parent && parent->window() && parent->window()->width() < 768;
  column->setContentsMargins(narrow ? 12 : 24, narrow ? 12 : 24, narrow ? 12 : 24, narrow ? 12 : 24);
  // The panel calls loadUsers from its own constructor, so assessment_ and the operations must be
  // complete before this line.
  panel_ = new UserRoleTeamPanel(container_, assessmentTeamTexts(), canEditAssessment(assessment_, container_),
                                 std::move(ops), inner);
  column->addWidget(panel_);
  scroll->setWidget(inner);
  outer->addWidget(scroll);
}

// Registers a factory that returns a plain QWidget, so its callers need not know the tab's type;
// the parent they pass owns the new tab.
void installAssessmentTeamNeighbours() {
  workspaceNeighbours().assessmentTeam = [](brenk::ProviderContainer& container, const brenk::Assessment& assessment,
                                            QWidget* parent) -> QWidget* {
    return new AssessmentTeamTab(container, assessment, parent);
  };
}

}  // namespace kestrova
