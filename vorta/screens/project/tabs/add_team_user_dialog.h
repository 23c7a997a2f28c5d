/*
 * Declares a dialog that looks up one account by e-mail and reports it with a chosen role through
 * finished(). Its state can be read and driven without the mouse: set the text of emailField(),
 * call searchUser(), wait until isSearching() is false, then call confirm(). The search is
 * asynchronous, so foundUser() and errorText() are settled only after that wait.
 */
#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/provider_container.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorta {

// The "Add User to Project" dialog: finds an account by e-mail and lets the user pick its role.
class AddTeamUserDialog : public QWidget {
  Q_OBJECT
 public:
  AddTeamUserDialog(brenk::ProviderContainer& container, QList<std::shared_ptr<brenk::UserRole>> members,
                    QWidget* parent = nullptr);

  // ADMIN, MANAGER, EDITOR, USER, VIEWER, GUEST.
  static QList<brenk::Role> offeredRoles();
  QLineEdit* emailField() const { return email_; }
  QString errorText() const { return error_.value_or(QString()); }
  std::shared_ptr<brenk::User> foundUser() const { return found_; }
  // True when a user was found who is not yet a member; foundUser() alone does not tell the two
  // apart.
  bool isOfferable() const;
  brenk::Role chosenRole() const { return role_; }
  void setChosenRole(brenk::Role role);
  bool isSearching() const { return searching_; }
  void searchUser();
  void confirm();

 signals:
  // Carries no value on cancel and the role with a non-null user on confirm.
  void finished(std::optional<std::pair<brenk::Role, std::shared_ptr<brenk::User>>> choice);

 private:
  QCoro::Task<> runSearch(QString email);
  bool isAlreadyAdded(const brenk::User& user) const;
  void refresh();

  // Held by reference, so the container has to outlive the dialog.
  brenk::ProviderContainer& container_;
  QList<std::shared_ptr<brenk::UserRole>> members_;
  std::shared_ptr<brenk::User> found_;
  brenk::Role role_ = brenk::Role::user;
  bool searching_ = false;
  // No value hides the error line and the red border.
  std::optional<QString> error_;
  QLineEdit* email_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QPushButton* search_ = nullptr;
  QWidget* offer_ = nullptr;
  QPushButton* add_ = nullptr;
  QComboBox* roles_ = nullptr;
  QLabel* foundName_ = nullptr;
  QLabel* foundEmail_ = nullptr;
  QLabel* foundAvatar_ = nullptr;
};

// Opens the add dialog modally: the chosen role and user, or none.
QCoro::Task<std::optional<std::pair<brenk::Role, std::shared_ptr<brenk::User>>>> showAddTeamUserDialog(
    QWidget* context, brenk::ProviderContainer& container, QList<std::shared_ptr<brenk::UserRole>> members);

}  // namespace vorta
