#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/provider_container.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vorta {

// The team rules of a project, without widgets.
namespace teamrules {
// "Full ownership of the project", ... "Limited access".
QString roleDescription(brenk::Role role);
// OWNER, ADMIN, MANAGER, EDITOR, USER, VIEWER, GUEST: the rows of the role card.
QList<brenk::Role> roleRows();
// The first member of the signed-in user decides: OWNER, ADMIN and MANAGER manage.
bool canManageUsers(const QList<std::shared_ptr<brenk::UserRole>>& members, const std::shared_ptr<brenk::User>& signedIn);
bool isCurrentUser(const brenk::UserRole& member, const std::shared_ptr<brenk::User>& signedIn);
// Whether the role row may be ticked for the selected member.
bool roleRowEnabled(brenk::Role row, const brenk::UserRole& selected, bool canManage, bool selectedIsSelf);
// The members with a user whose name or e-mail (lower case) holds the search text (lower case,
// not trimmed), in list order.
QList<std::shared_ptr<brenk::UserRole>> filterMembers(const QList<std::shared_ptr<brenk::UserRole>>& members,
                                                     const QString& search);
}  // namespace teamrules

// A round avatar of the radius with the first letter of the user's name (else e-mail, else "U").
QLabel* teamAvatar(const std::shared_ptr<brenk::User>& user, int radius, QWidget* parent);

// The people of one project: a table from 720 px, cards below; search; and for the project's
// owners, admins and managers adding by e-mail, role changes and removal. Every write changes
// the given project record first and then reloads the project list.
class TeamTab : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideWidth = 720;

  TeamTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project, QWidget* parent = nullptr);

  // A reloaded project record from the screen; the search and the selection stay.
  void setProject(std::shared_ptr<brenk::Assessment> project);
  std::shared_ptr<brenk::Assessment> project() const { return project_; }
  bool isWide() const { return wide_; }
  bool canManage() const;
  std::shared_ptr<brenk::UserRole> selected() const { return selected_; }
  void toggleSelection(const std::shared_ptr<brenk::UserRole>& member);
  void setSearch(const QString& text);

  void updateUserRole(std::shared_ptr<brenk::UserRole> member, brenk::Role role);
  void showAddUserDialog();
  void removeUser(std::shared_ptr<brenk::UserRole> member);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* membersCard(QWidget* parent);
  QWidget* table(const QList<std::shared_ptr<brenk::UserRole>>& members, QWidget* parent);
  QWidget* memberCard(const std::shared_ptr<brenk::UserRole>& member, QWidget* parent);
  QWidget* roleManagement(QWidget* parent);
  QWidget* removeButton(const std::shared_ptr<brenk::UserRole>& member, QWidget* parent);
  QCoro::Task<> runAdd();
  void showSnack(const QString& text, bool isError = false);
  void refreshProject();
  std::shared_ptr<brenk::User> signedIn() const;

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Assessment> project_;
  QString search_;
  std::shared_ptr<brenk::UserRole> selected_;
  bool wide_ = false;
  QLineEdit* searchField_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace vorta
