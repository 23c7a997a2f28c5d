#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/team/user_role_team_panel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

class RoleChoiceBox;

// Picks users of the company, or any user found by their exact e-mail, and adds them all with
// one role, one after the other; the first failure stops the additions and stays on show.
class AddAssessmentUserDialog : public QDialog {
  Q_OBJECT

 public:
  AddAssessmentUserDialog(brenk::ProviderContainer& container, QList<team::UserRolePtr> existingUserRoles,
                          AddUserOperation onAddUser, QString title, QString description, QString alreadyAddedText,
                          QWidget* parent = nullptr);

  QLineEdit* emailField() const { return email_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* cancelButton() const { return cancel_; }
  RoleChoiceBox* roleBox() const { return roleBox_; }
  QString errorText() const { return error_; }
  bool isSearching() const { return searching_; }
  bool isAdding() const { return adding_; }
  bool isLoaded() const { return email_ != nullptr; }
  // The e-mails of the offered users, in order, and of the ticked ones.
  QStringList offeredEmails() const;
  QStringList selectedEmails() const;
  // The text the list box shows when nothing is offered.
  QString emptyListText() const;
  void toggleUser(const QString& userId);

  QCoro::Task<> searchUsers();
  QCoro::Task<> addUsers();

 protected:
  void reject() override;

 private:
  void showMembers(const brenk::AsyncValue<QList<team::UserRolePtr>>& members);
  void buildForm();
  void refresh();
  void rebuildChips();
  void rebuildList();
  void setError(const QString& text);

  brenk::ProviderContainer& container_;
  QList<team::UserRolePtr> existing_;
  AddUserOperation onAddUser_;
  QString description_;
  QString alreadyAddedText_;
  QList<team::UserPtr> companyUsers_;
  QList<team::UserPtr> selected_;  // in the order they were ticked
  team::UserPtr found_;
  bool searching_ = false;
  bool adding_ = false;
  QString error_;
  int lookups_ = 0;
  QVBoxLayout* body_ = nullptr;
  QWidget* content_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QToolButton* search_ = nullptr;
  QWidget* chipsHost_ = nullptr;
  QWidget* chipsBody_ = nullptr;
  QWidget* listHost_ = nullptr;
  QScrollArea* offeredScroll_ = nullptr;
  QWidget* listBody_ = nullptr;
  RoleChoiceBox* roleBox_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* add_ = nullptr;
  brenk::ProviderSubscription membersWatch_;
};

}  // namespace kestrova
