#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/company_members_state.h"
#include "brenk_common/providers/provider_container.h"

class QVBoxLayout;

namespace vorta {

// The "Users" tab of the module's settings: the company's members (a table, or cards on a
// narrow window), a search, the role management of the selected member and the e-mail
// invitation. Owners and admins manage; everyone else looks. What it shows and sends is its
// `brenk::CompanyMembersState`.
class UserSettings : public QWidget {
  Q_OBJECT
 public:
  explicit UserSettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  const QList<std::shared_ptr<brenk::UserRole>>& members() const { return state_->members(); }
  QList<std::shared_ptr<brenk::UserRole>> filteredUsers() const { return state_->filtered(); }
  bool canManageUsers() const { return state_->canManage(); }
  bool isLoading() const { return state_->isLoading(); }
  std::shared_ptr<brenk::UserRole> selected() const { return state_->selectedMember(); }
  void toggleSelection(const std::shared_ptr<brenk::UserRole>& member);
  void setSearchText(const QString& text);
  QPushButton* addButton() const { return addButton_; }
  QDialog* addDialog() const { return addDialog_; }
  // The members list as shown (the table, the cards or the loading indicator).
  QWidget* listView() const { return listView_; }
  QWidget* roleCard() const { return roleCard_; }

  QCoro::Task<> loadEntityUsers() { return state_->load(); }
  void updateUserRole(std::shared_ptr<brenk::UserRole> member, brenk::Role role) { state_->changeRole(member, role); }
  void removeUser(std::shared_ptr<brenk::UserRole> member);
  void showAddUserDialog();

 private:
  void rebuild();
  QWidget* buildUsersTable();
  QWidget* buildMobileUserCards();
  QWidget* buildRoleCard(const std::shared_ptr<brenk::UserRole>& member);
  QWidget* memberMenu(const std::shared_ptr<brenk::UserRole>& member, int size, QWidget* parent);

  brenk::CompanyMembersState* state_;
  bool narrow_ = false;
  QLabel* subtitle_ = nullptr;
  QWidget* badge_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QWidget* searchRow_ = nullptr;
  QVBoxLayout* membersColumn_ = nullptr;
  QVBoxLayout* page_ = nullptr;
  QWidget* listView_ = nullptr;
  QWidget* roleCard_ = nullptr;
  QPointer<QDialog> addDialog_;
};

}  // namespace vorta
