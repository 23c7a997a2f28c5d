#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/company_members_state.h"
#include "brenk_common/providers/provider_container.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

// The roles a member may hold, in the order the Role Management card lists them (a MANAGER
// manages properties).
const QList<brenk::MemberRoleInfo>& availableMemberRoles();
using brenk::memberStatusText;

class AddUserDialog;

// The "Users" tab: the company's members, which its owners and admins add (by e-mail), give
// other roles and remove; everyone else reads the same list. Members load when the tab is made
// and after each add and removal. What it shows and sends is its `brenk::CompanyMembersState`.
class UserSettingsTab : public QWidget {
  Q_OBJECT
 public:
  explicit UserSettingsTab(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  const QList<std::shared_ptr<brenk::UserRole>>& members() const { return state_->members(); }
  QList<std::shared_ptr<brenk::UserRole>> filteredMembers() const { return state_->filtered(); }
  bool canManageUsers() const { return state_->canManage(); }
  bool isLoading() const { return state_->isLoading(); }
  std::shared_ptr<brenk::UserRole> selectedMember() const { return state_->selectedMember(); }
  // Selects the member, or deselects it when it is the selected one (a tap on its row).
  void toggleSelection(const QString& roleId);
  void setSearchText(const QString& text);
  // Ticks the role's box in the Role Management card (enabled boxes only change anything).
  QCheckBox* roleBox(const QString& word) const;
  void removeMember(const QString& roleId);
  AddUserDialog* openAddUserDialog();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class AddUserDialog;
  QCoro::Task<> runRemoval(std::shared_ptr<brenk::UserRole> member);
  void rebuild();
  QWidget* buildTable();
  QWidget* buildCards();
  QWidget* buildRoleCard(const std::shared_ptr<brenk::UserRole>& member);
  QToolButton* rowMenu(const std::shared_ptr<brenk::UserRole>& member, QWidget* parent);

  brenk::CompanyMembersState* state_;
  bool narrow_ = false;
  QLabel* headerLine_ = nullptr;
  QWidget* badge_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QVBoxLayout* listColumn_ = nullptr;
  QWidget* listView_ = nullptr;
  QWidget* roleCard_ = nullptr;
  QVBoxLayout* page_ = nullptr;
  QList<QCheckBox*> roleBoxes_;
};

// "Add New User": finds a user by e-mail and invites them into the company (role USER).
class AddUserDialog : public QDialog {
  Q_OBJECT
 public:
  AddUserDialog(UserSettingsTab* tab, brenk::CompanyMembersState* members, QWidget* parent);
  QLineEdit* emailField() const { return email_; }
  QToolButton* searchButton() const { return search_; }
  QPushButton* addButton() const { return add_; }
  QString errorText() const;
  std::shared_ptr<brenk::User> foundUser() const { return found_; }
  bool isSearching() const { return searching_; }
  void search();
  void addFoundUser();

 private:
  QCoro::Task<> runSearch(QString email);
  QCoro::Task<> runAdd(std::shared_ptr<brenk::User> user);
  void setError(const std::optional<QString>& error);
  void showFound();

  QPointer<UserSettingsTab> tab_;
  QPointer<brenk::CompanyMembersState> members_;
  QLineEdit* email_;
  QToolButton* search_;
  QLabel* error_;
  QWidget* foundPanel_;
  QPushButton* add_;
  std::shared_ptr<brenk::User> found_;
  bool searching_ = false;
};

}  // namespace kestrova
