#pragma once

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <memory>

#include "brenk_common/models/user.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/shared/team_roles.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

class RoleChoiceBox;

// Looks a user up by e-mail and hands the found user with the chosen role to `onUserAdded`
// (which runs on after the dialog closed); members already on the property are refused.
class AddPropertyUserDialog : public QDialog {
  Q_OBJECT

 public:
  using UserAdded = std::function<void(std::shared_ptr<brenk::User>, brenk::Role)>;

  AddPropertyUserDialog(brenk::ProviderContainer& container, QList<team::UserRolePtr> existingUsers,
                        UserAdded onUserAdded, QWidget* parent = nullptr);

  QLineEdit* emailField() const { return email_; }
  QPushButton* addButton() const { return add_; }
  RoleChoiceBox* roleBox() const { return roleBox_; }
  QString errorText() const { return error_; }
  bool isSearching() const { return searching_; }
  team::UserPtr foundUser() const { return found_; }
  bool showsFoundUser() const;

  QCoro::Task<> searchUser();
  void addUser();

 private:
  void refresh();

  brenk::ProviderContainer& container_;
  QList<team::UserRolePtr> existing_;
  UserAdded onUserAdded_;
  team::UserPtr found_;
  bool searching_ = false;
  QString error_;
  QLineEdit* email_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QToolButton* search_ = nullptr;
  QWidget* foundHost_ = nullptr;
  QWidget* foundBody_ = nullptr;
  QWidget* roleSection_ = nullptr;
  RoleChoiceBox* roleBox_ = nullptr;
  QPushButton* add_ = nullptr;
};

}  // namespace kestrova
