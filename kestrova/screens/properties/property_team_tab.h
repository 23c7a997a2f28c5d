#pragma once

#include <QCoroTask>
#include <QWidget>
#include <memory>

#include "brenk_common/models/property.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/shared/team_roles.h"

namespace kestrova {

class UserRoleTeamPanel;

// The property's team: the team panel with the property's texts and role lines over the
// members the tab loads itself; owners and admins of the property add a user found by e-mail,
// change roles and remove members. Every load also becomes the property record's role list, so
// the record's own role operations and the manage right see the current people.
class PropertyTeamTab : public QWidget {
  Q_OBJECT

 public:
  PropertyTeamTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                  QWidget* parent = nullptr);

  UserRoleTeamPanel* panel() const { return panel_; }
  bool isLoading() const { return loading_; }
  // Loads the members again; a failure shows its toast and keeps the list.
  QCoro::Task<> loadPropertyUsers();

 private:
  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Property> property_;
  QList<team::UserRolePtr> members_;
  bool loading_ = false;
  UserRoleTeamPanel* panel_ = nullptr;
};

}  // namespace kestrova
