#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova::team {

using UserRolePtr = std::shared_ptr<brenk::UserRole>;
using UserPtr = std::shared_ptr<brenk::User>;

// A role as a team list shows it, with the line that explains it.
struct RoleEntry {
  brenk::Role role;
  QString description;
};

// The seven roles of a team panel, owner first, with the shared item's descriptions.
QList<RoleEntry> teamPanelRoles();
// The same roles with a property's descriptions (owner and manager read differently).
QList<RoleEntry> propertyTeamRoles();
// The roles the add-user dialog of a shared item offers: owner never.
QList<RoleEntry> addUserDialogRoles();
// A list of roles without the owner's entry.
QList<RoleEntry> withoutOwner(QList<RoleEntry> roles);

// A role in capitals; a record without a role reads "USER".
QString roleTitle(const std::optional<brenk::Role>& role);

// The id of the signed-in user; none when nobody is signed in.
std::optional<QString> signedInUserId(brenk::ProviderContainer& container);
// Whether the role belongs to that user.
bool isOwnRole(const brenk::UserRole& role, const std::optional<QString>& signedInId);

// The roles that have a user whose name or e-mail holds the search text, ignoring case, in
// list order; an empty search keeps every role with a user.
QList<UserRolePtr> filterUserRoles(const QList<UserRolePtr>& roles, const QString& search);

// The first character, in capitals, of the first of the texts that is not empty; else "U".
QString avatarLetter(const std::optional<QString>& first, const std::optional<QString>& second = std::nullopt);
// The first characters of the first two words, split at single blanks (empty words skipped
// unless kept: a kept empty word gives nothing).
QString initials(const QString& name, Qt::SplitBehavior words = Qt::SkipEmptyParts);

// The line of the role-management card.
QString roleExplanation(const brenk::UserRole& selected, bool own, bool canManage, const QString& fallbackName);
// Whether a tick row of the role-management card can be changed: the manager may change
// anyone's role but their own and an owner's, and never to owner.
bool canChangeRole(bool canManage, bool own, const brenk::UserRole& selected, brenk::Role row);
// Whether the remove menu is offered for a role.
bool canRemove(bool canManage, bool own, const brenk::UserRole& role);
// The removal question: every "{name}" replaced by the user's name, or "this user".
QString removeQuestion(const QString& message, const brenk::UserRole& role);

// Users of the company members that hold no role on the item yet, each once, by e-mail.
QList<UserPtr> companyCandidates(const QList<UserRolePtr>& members, const QList<UserRolePtr>& existing);
// What the add-user dialog offers for the e-mail text: the company users, narrowed to those whose
// e-mail holds the trimmed text (any case) with the user found by that e-mail among them.
QList<UserPtr> offeredUsers(const QList<UserPtr>& companyUsers, const QString& emailText, const UserPtr& found);
// Whether a user holds a role among `roles`.
bool holdsRole(const QList<UserRolePtr>& roles, const QString& userId);
// "Add User" for one selected user, else "Add <n> Users".
QString addUsersLabel(int selected);

// A contact's roles as the property's contacts show them.
struct ContactRole {
  brenk::Role role;
  QString label;
};
// The five roles a contact can be given, in the offered order.
QList<ContactRole> offeredContactRoles();
// A contact's shown name: the user's name, else the e-mail, else "Unknown Contact".
QString contactName(const brenk::User* user);
// "Owner", "Administrator", ... for every role.
QString contactRoleLabel(brenk::Role role);
// The colour group of a role label: "authority", "standard", "limited", or empty outside the table.
QString contactRoleGroup(const QString& label);

}  // namespace kestrova::team
