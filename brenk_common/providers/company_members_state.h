#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/provider_container.h"

namespace brenk {

// A role a member may hold, as the role management lists it.
struct MemberRoleInfo {
  Role role;
  QString word;  // as shown and sent: "ADMIN"
  QString description;
};
// The seven roles in the order the role management lists them; `managerScope` names what a
// MANAGER manages besides assessments and reports ("properties", "projects").
QList<MemberRoleInfo> memberRoles(const QString& managerScope);

// How a member's status reads: "Pending", "Declined", else "Active".
QString memberStatusText(const std::optional<UserRoleStatus>& status);

// The members of the signed-in user's company as a settings tab shows and manages them: the list
// (loaded by `load`, in the service's order), the search, the selection (by the member's id),
// the manage right of the signed-in user, the role management's rules and the requests. No
// widgets: the tab draws from it after each `changed` and shows `succeeded` and `failed` as its
// toasts. The company is read when needed through the function the tab gives.
class CompanyMembersState : public QObject {
  Q_OBJECT

 public:
  using CompanyReader = std::function<std::shared_ptr<User>()>;
  CompanyMembersState(ProviderContainer& container, CompanyReader company, QObject* parent = nullptr);

  const QList<std::shared_ptr<UserRole>>& members() const { return members_; }
  bool isLoading() const { return loading_; }
  std::shared_ptr<User> company() const;
  std::shared_ptr<User> signedInUser() const;

  // The members with a user whose name or e-mail holds the search text, in any case.
  QList<std::shared_ptr<UserRole>> filtered() const;
  const QString& searchText() const { return search_; }
  void setSearchText(const QString& text);

  // Whether the signed-in user is an OWNER or ADMIN among the loaded members of a company.
  bool canManage() const;
  bool isSelf(const UserRole& member) const;
  // The signed-in user's own row and every owner's: no menu, no role change.
  bool isProtected(const UserRole& member) const;

  // The loaded member of the selected id, or none.
  std::shared_ptr<UserRole> selectedMember() const;
  bool isSelected(const UserRole& member) const;
  // Selects the member, or deselects it when it is the selected one.
  void toggleSelection(const QString& roleId);
  void clearSelection();

  // The role management's line for the member.
  QString roleLine(const UserRole& member) const;
  // Whether the member's role may become `role`.
  bool canGiveRole(const UserRole& member, Role role) const;

  // Loads the members; without a company nothing is asked and the list stays.
  QCoro::Task<> load();
  // Changes the member's role; the list is not loaded again.
  void changeRole(std::shared_ptr<UserRole> member, Role role);
  // Removes the member (after the tab's confirmation), loads the list again and clears the
  // selection; without a company or a user on the member nothing happens.
  QCoro::Task<> remove(std::shared_ptr<UserRole> member);

  // A search of the add dialog: the user of that e-mail, or the error text to show under the
  // field. With `refusing` (while it lives) its signed-in user and loaded members are refused.
  struct Lookup {
    std::shared_ptr<User> user;
    std::optional<QString> error;
  };
  static QCoro::Task<Lookup> findInvitee(QString email, QPointer<CompanyMembersState> refusing);
  // The invitation of a found user (role USER) followed by a load. `sent` only when it went;
  // a failure is logged and told as "Error adding user: " and the error. Without a company
  // neither: nothing is sent.
  struct Invitation {
    bool sent = false;
    std::optional<QString> failure;
  };
  QCoro::Task<Invitation> invite(std::shared_ptr<User> invitee);

 signals:
  void changed();
  void succeeded(const QString& message);
  void failed(const QString& message);

 private:
  ProviderContainer& container_;
  CompanyReader company_;
  QList<std::shared_ptr<UserRole>> members_;
  std::optional<QString> selectedId_;
  QString search_;
  bool loading_ = false;
};

}  // namespace brenk
