/*
 * Connects a property's role list to the general team panel. The tab loads the roles over HTTP
 * into members_, and the panel gets them through the operations handed to it here. Adding or
 * removing a user goes through the property record and then loads the list again, while a role
 * change is sent without a reload. Each successful load also replaces the record's userRoles
 * before the right to manage is worked out again.
 */
#include "kestrova/screens/properties/property_team_tab.h"

#include <QPointer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/screens/assessments/team/user_role_team_panel.h"
#include "kestrova/screens/properties/add_property_user_dialog.h"
#include "kestrova/services/api/properties_api.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

using team::UserRolePtr;

namespace {

UserRoleTeamTexts propertyTeamTexts() {
  UserRoleTeamTexts t;
  t.title = QStringLiteral("Team Members");
  t.manageSubtitle = QStringLiteral("Manage users and their access levels for this property.");
  t.readOnlySubtitle = QStringLiteral("View team members. Only owners and admins can manage users.");
  t.emptyText = QStringLiteral("No team members yet");
  t.addButtonLabel = QStringLiteral("Add User");
  t.alreadyAddedText = QStringLiteral("This user is already part of the property");
  t.removeDialogTitle = QStringLiteral("Remove User");
  t.removeDialogMessage = QStringLiteral("Are you sure you want to remove {name} from this property?");
  t.fallbackUserName = QStringLiteral("selected user");
  return t;
}

// The dialog hands its user over without waiting; the panel's operation shows the outcome.
QCoro::Task<> addInBackground(AddUserOperation add, std::shared_ptr<brenk::User> user, brenk::Role role) {
  try {
    QCoro::Task<> adding = add(std::move(user), role);
    co_await std::move(adding);
  } catch (...) {
    // The panel has shown "Error adding user: " already.
  }
}

}  // namespace

PropertyTeamTab::PropertyTeamTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                                 QWidget* parent)
    : QWidget(parent), container_(container), property_(std::move(property)) {
  setObjectName(QStringLiteral("propertyTeamTab"));
  QPointer<QObject> self(this);
  PropertyTeamTab* tab = this;
  std::shared_ptr<brenk::Property> record = property_;
  UserRoleTeamOperations ops;
  // Hands out the last loaded list and sends no request; loadPropertyUsers is what refreshes it.
  ops.loadUsers = [tab] { return tab->members_; };
  // The reload starts only after the add has finished. If addUser throws, the exception goes to
  // the caller and the current list stays.
  ops.onAddUser = [self, tab, record](std::shared_ptr<brenk::User> user, brenk::Role role) -> QCoro::Task<> {
    QCoro::Task<> adding = record->addUser(*user, role);
    co_await std::move(adding);
    if (!self) co_return;
    QCoro::Task<> loading = tab->loadPropertyUsers();
    co_await std::move(loading);
  };
  ops.onRemoveUser = [self, tab, record](UserRolePtr role) -> QCoro::Task<> {
    // A role entry without a user has nobody to remove, so the operation ends without a request or
    // a reload.
    if (!role->user) co_return;
    QCoro::Task<> removing = record->deleteUser(*role->user);
    co_await std::move(removing);
    if (!self) co_return;
    QCoro::Task<> loading = tab->loadPropertyUsers();
    co_await std::move(loading);
  };
  ops.onUpdateRole = [record](UserRolePtr role, brenk::Role newRole) -> QCoro::Task<> {
    QCoro::Task<> updating = record->updatePropertyUserRole(role, newRole);
    co_await std::move(updating);
  };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  panel_ = new UserRoleTeamPanel(container_, propertyTeamTexts(), canEditProperty(*property_, container_),
                                 std::move(ops), this);
  panel_->setRoleDescriptions(team::propertyTeamRoles());
  brenk::ProviderContainer* box = &container_;
  panel_->setAddDialogOpener([box](QWidget* panel, QList<UserRolePtr> existing, AddUserOperation add) {
    auto* dialog = new AddPropertyUserDialog(
        *box, std::move(existing),
        [add](std::shared_ptr<brenk::User> user, brenk::Role role) { brenk::spawn(addInBackground(add, user, role)); },
        panel->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  });
  column->addWidget(panel_);
  // Must stay after the panel is created: a QCoro task starts running at once, and its first steps
  // already call panel_.
  brenk::spawn(loadPropertyUsers());
}

// The container pointer and the property id are copied to locals before the first suspension, so
// the request does not read them through the tab.
QCoro::Task<> PropertyTeamTab::loadPropertyUsers() {
  QPointer<PropertyTeamTab> self(this);
  loading_ = true;
  panel_->setLoading(true);
  brenk::ProviderContainer* container = &container_;
  const QString id = property_->id;
  QList<UserRolePtr> loaded;
  QString failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const PropertiesApi api(http);
    QCoro::Task<QList<UserRolePtr>> listing = api.listUserRoles(id);
    loaded = co_await std::move(listing);
  } catch (...) {
    // The error is kept as text so that success and failure meet at one check below.
    failure = brenk::errorText(std::current_exception());
  }
  // The tab may have been destroyed during the request, so no member is touched before this check.
  if (!self) co_return;
  if (failure.isEmpty()) {
    // Both lists change together, and only on success; after a failure the panel goes on showing
    // the earlier members.
    members_ = loaded;
    property_->userRoles = loaded;
  } else {
    showErrorToast(this, QStringLiteral("Error loading users: ") + failure);
  }
  loading_ = false;
  // Worked out after userRoles has been replaced, so a changed role of the current user counts.
  // The reload comes last, when members_ already holds the new list.
  panel_->setCanManage(canEditProperty(*property_, container_));
  panel_->setLoading(false);
  panel_->reload();
}

}  // namespace kestrova
