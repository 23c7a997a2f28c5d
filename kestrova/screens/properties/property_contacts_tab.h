#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/property.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/shared/team_roles.h"

namespace kestrova {

// The people holding a role on the property as contact cards (name, telephone, e-mail, role);
// everyone may change another person's role (the service decides) and remove another person.
// "Add Contact" hands over to the host, which asks the tab to reload through the operation the
// tab registered. Every load also becomes the property record's role list.
class ContactsTab : public QWidget {
  Q_OBJECT

 public:
  using Refresh = std::function<QCoro::Task<>()>;

  ContactsTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
              std::function<void()> onAddContact, std::function<void(Refresh)> onRegisterRefresh,
              QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  std::optional<QString> errorText() const { return error_; }
  // The names of the cards on show, in order, and the message in place of them.
  QStringList shownNames() const;
  QString shownMessage() const;

  QCoro::Task<> loadPropertyUsers();
  QCoro::Task<> changeUserRole(team::UserRolePtr member, brenk::Role role);
  QCoro::Task<> deleteContact(team::UserRolePtr member);

 private:
  void rebuild();
  QWidget* contactCard(const team::UserRolePtr& member, bool own);

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Property> property_;
  std::function<void()> onAddContact_;
  std::optional<QList<team::UserRolePtr>> members_;
  bool loading_ = true;
  std::optional<QString> error_;
  QWidget* bodyHost_ = nullptr;
  QWidget* body_ = nullptr;
};

}  // namespace kestrova
