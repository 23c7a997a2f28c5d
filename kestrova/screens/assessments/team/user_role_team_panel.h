#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/shared/team_roles.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

class ContentCard;

// Every text the panel shows, given by its host.
struct UserRoleTeamTexts {
  QString title;
  QString manageSubtitle;
  QString readOnlySubtitle;
  QString emptyText;
  QString addButtonLabel;
  QString addDialogTitle;
  QString addDialogDescription;
  QString alreadyAddedText;
  QString removeDialogTitle;
  QString removeDialogMessage;  // "{name}" stands for the user's name
  QString fallbackUserName;
};

using AddUserOperation = std::function<QCoro::Task<>(std::shared_ptr<brenk::User>, brenk::Role)>;

// What the host does for the panel. `loadUsers` reads the item's current roles (it must not
// fail); the three operations complete when the service has answered and fail with its error.
struct UserRoleTeamOperations {
  std::function<QList<team::UserRolePtr>()> loadUsers;
  AddUserOperation onAddUser;
  std::function<QCoro::Task<>(team::UserRolePtr)> onRemoveUser;
  std::function<QCoro::Task<>(team::UserRolePtr, brenk::Role)> onUpdateRole;
};

// Opens the add-user dialog over `panel` with the users already listed and the panel's add
// operation (which shows the toasts, reloads and passes failures on).
using AddUserDialogOpener =
    std::function<void(QWidget* panel, QList<team::UserRolePtr> existing, AddUserOperation add)>;

// Who holds which role on a shared item: a card with the search, the add button and the users
// (a table from 768 pixels, cards below), and under it, while a user is selected, the
// role-management card with one tick row per role. The host's texts are shown unchanged.
class UserRoleTeamPanel : public QWidget {
  Q_OBJECT

 public:
  UserRoleTeamPanel(brenk::ProviderContainer& container, UserRoleTeamTexts texts, bool canManage,
                    UserRoleTeamOperations operations, QWidget* parent = nullptr);

  // The roles of the role-management card with their lines (the shared item's by default).
  void setRoleDescriptions(QList<team::RoleEntry> roles);
  // The dialog "Add" opens (the shared item's add-user dialog by default).
  void setAddDialogOpener(AddUserDialogOpener opener);
  void setCanManage(bool canManage);
  // While the host loads, the list shows a spinner.
  void setLoading(bool loading);
  // Reads the users again through `loadUsers`; the selection is kept by id.
  void reload();

  bool canManage() const { return canManage_; }
  bool isLoading() const { return loading_; }
  bool isShowingTable() const { return !narrow_; }
  QLineEdit* searchField() const { return search_; }
  QPushButton* addButton() const { return add_; }
  const QList<team::UserRolePtr>& users() const { return users_; }
  // The names on show ("Unknown" for none), in order.
  QStringList shownNames() const;
  QString shownEmptyText() const;
  team::UserRolePtr selected() const { return selected_; }
  // A tap on a row or card: selects its role, or clears the selection when it was selected.
  void toggleSelection(const team::UserRolePtr& role);
  // The role-management card's line and tick rows (empty while nothing is selected).
  QString roleExplanation() const;
  QList<QCheckBox*> roleRows() const;
  // How many rows offer the remove menu.
  int removeMenuCount() const;
  bool showsReadOnlyChip() const;

  QCoro::Task<> removeUser(team::UserRolePtr role);
  QCoro::Task<> updateUserRole(team::UserRolePtr role, brenk::Role newRole);
  QCoro::Task<> addUser(std::shared_ptr<brenk::User> user, brenk::Role role);
  void showAddUserDialog();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildHeader();
  void rebuildList();
  void rebuildRoleCard();
  QWidget* buildTable(const QList<team::UserRolePtr>& shown);
  QWidget* buildCards(const QList<team::UserRolePtr>& shown);
  QWidget* removeMenu(const team::UserRolePtr& role, QWidget* parent);
  bool isOwn(const team::UserRolePtr& role) const;
  bool narrowNow() const;

  brenk::ProviderContainer& container_;
  UserRoleTeamTexts texts_;
  bool canManage_;
  UserRoleTeamOperations operations_;
  QList<team::RoleEntry> roles_;
  AddUserDialogOpener opener_;
  QList<team::UserRolePtr> users_;
  team::UserRolePtr selected_;
  bool loading_ = false;
  bool narrow_ = false;
  QWidget* headerHost_ = nullptr;
  QWidget* headerBody_ = nullptr;
  QBoxLayout* searchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  QPushButton* add_ = nullptr;
  QWidget* listHost_ = nullptr;
  QWidget* listBody_ = nullptr;
  ContentCard* roleCard_ = nullptr;
  QWidget* roleHost_ = nullptr;
  QWidget* roleBody_ = nullptr;
  QLabel* explanation_ = nullptr;
};

}  // namespace kestrova
