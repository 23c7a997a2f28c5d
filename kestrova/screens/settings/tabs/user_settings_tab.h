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
#include "brenk_common/providers/provider_container.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

// The roles a member may hold, in the order the Role Management card lists them.
struct MemberRoleInfo {
  brenk::Role role;
  QString word;  // as shown and sent: "ADMIN"
  QString description;
};
const QList<MemberRoleInfo>& availableMemberRoles();

// How a member's status reads: "Pending", "Declined", else "Active".
QString memberStatusText(const std::optional<brenk::UserRoleStatus>& status);

class AddUserDialog;

// The "Users" tab: the company's members, which its owners and admins add (by e-mail), give
// other roles and remove; everyone else reads the same list. Members load when the tab is made
// and after each add and removal.
class UserSettingsTab : public QWidget {
  Q_OBJECT
 public:
  explicit UserSettingsTab(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  const QList<std::shared_ptr<brenk::UserRole>>& members() const { return members_; }
  QList<std::shared_ptr<brenk::UserRole>> filteredMembers() const;
  bool canManageUsers() const;
  bool isLoading() const { return loading_; }
  std::shared_ptr<brenk::UserRole> selectedMember() const;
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
  QCoro::Task<> loadMembers();
  QCoro::Task<> runRoleChange(std::shared_ptr<brenk::UserRole> member, MemberRoleInfo role);
  QCoro::Task<> runRemoval(std::shared_ptr<brenk::UserRole> member);
  void rebuild();
  QWidget* buildTable();
  QWidget* buildCards();
  QWidget* buildRoleCard(const std::shared_ptr<brenk::UserRole>& member);
  QToolButton* rowMenu(const std::shared_ptr<brenk::UserRole>& member, QWidget* parent);
  bool isOwnRow(const brenk::UserRole& member) const;
  std::shared_ptr<brenk::User> signedInUser() const;
  std::shared_ptr<brenk::User> company() const;

  brenk::ProviderContainer& container_;
  QList<std::shared_ptr<brenk::UserRole>> members_;
  std::optional<QString> selectedId_;
  QString search_;
  bool loading_ = false;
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
  AddUserDialog(UserSettingsTab* tab, brenk::ProviderContainer& container, QWidget* parent);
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
  brenk::ProviderContainer& container_;
  QLineEdit* email_;
  QToolButton* search_;
  QLabel* error_;
  QWidget* foundPanel_;
  QPushButton* add_;
  std::shared_ptr<brenk::User> found_;
  bool searching_ = false;
};

}  // namespace kestrova
