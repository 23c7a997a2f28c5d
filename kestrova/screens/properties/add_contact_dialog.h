#pragma once

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <memory>

#include "brenk_common/models/property.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/shared/team_roles.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrova {

// Adds a contact to the property: a member of the user's company, given a role on the
// property, or a new person by e-mail, name and phone. The members are loaded once when the
// dialog opens; "Retry Loading Users" loads them again.
class AddContactDialog : public QDialog {
  Q_OBJECT

 public:
  AddContactDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                   std::function<void()> onContactAdded, QWidget* parent = nullptr);

  bool isCreateMode() const { return createMode_; }
  void setCreateMode(bool create);
  bool isLoading() const { return loading_; }
  bool canAddContact() const;
  QLineEdit* emailField() const { return email_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* phoneField() const { return phone_; }
  QComboBox* roleBox() const { return role_; }
  QPushButton* addButton() const { return add_; }
  const QList<team::UserRolePtr>& members() const { return members_; }
  // The member rows on show: their initials, and whether each can be picked.
  QStringList shownInitials() const;
  QList<bool> pickableRows() const;
  void selectMember(int index);
  team::UserRolePtr selectedMember() const { return selected_; }
  // The text of the company area when it shows no list.
  QString companyAreaText() const;

  QCoro::Task<> loadCompanyUsers();
  QCoro::Task<> addContact();

 private:
  void loadCompanyUsersIfReady();
  void rebuildMode();
  void rebuildCompanyArea();
  void refreshButton();
  bool isContact(const team::UserRolePtr& member) const;
  QWidget* buildUserList();

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Property> property_;
  std::function<void()> onContactAdded_;
  bool createMode_ = false;
  bool loading_ = false;
  bool autoLoadDone_ = false;
  team::UserRolePtr selected_;
  QList<team::UserRolePtr> members_;
  QPushButton* selectButton_ = nullptr;
  QPushButton* createButton_ = nullptr;
  QWidget* createForm_ = nullptr;
  QWidget* selectForm_ = nullptr;
  QWidget* areaHost_ = nullptr;
  QWidget* areaBody_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QComboBox* role_ = nullptr;
  QPushButton* add_ = nullptr;
  brenk::ProviderSubscription companyWatch_;
};

}  // namespace kestrova
