/*
 * Supplies the rules and texts behind team and contact lists as free functions that keep no state
 * of their own. The role tables feed the lists on screen, while the permission checks take the
 * facts signedInUserId and isOwnRole establish (whose role it is) along with the caller's right to
 * manage. For adding people, companyCandidates builds the pool and offeredUsers narrows it as an
 * e-mail is typed; both finish with the same sort. Contact labels lead on to colour groups, so
 * contactRoleLabel and contactRoleGroup must agree on their wording.
 */
#include "kestrova/services/shared/team_roles.h"

#include <algorithm>

#include "brenk_common/providers/auth_controller.h"

namespace kestrova::team {

using brenk::Role;

QList<RoleEntry> teamPanelRoles() {
  return {{Role::owner, QStringLiteral("Full ownership")},
          {Role::admin, QStringLiteral("Full access to all features")},
          {Role::manager, QStringLiteral("Can manage access and content")},
          {Role::editor, QStringLiteral("Can edit and modify content")},
          {Role::user, QStringLiteral("Standard access")},
          {Role::viewer, QStringLiteral("Read-only access")},
          {Role::guest, QStringLiteral("Limited access")}};
}

QList<RoleEntry> propertyTeamRoles() {
  return {{Role::owner, QStringLiteral("Full ownership of the property")},
          {Role::admin, QStringLiteral("Full access to all features")},
          {Role::manager, QStringLiteral("Can manage property and assessments")},
          {Role::editor, QStringLiteral("Can edit and modify content")},
          {Role::user, QStringLiteral("Standard access")},
          {Role::viewer, QStringLiteral("Read-only access")},
          {Role::guest, QStringLiteral("Limited access")}};
}

QList<RoleEntry> addUserDialogRoles() {
  return {{Role::admin, QStringLiteral("Full access to all features")},
          {Role::manager, QStringLiteral("Can manage assessment and reports")},
          {Role::editor, QStringLiteral("Can edit and modify content")},
          {Role::user, QStringLiteral("Standard access")},
          {Role::viewer, QStringLiteral("Read-only access")},
          {Role::guest, QStringLiteral("Limited access")}};
}

// Works on the by-value parameter, so the caller's own list keeps its owner entry.
QList<RoleEntry> withoutOwner(QList<RoleEntry> roles) {
  roles.removeIf([](const RoleEntry& e) { return e.role == Role::owner; });
  return roles;
}

QString roleTitle(const std::optional<Role>& role) { return brenk::toWire(role.value_or(Role::user)); }

std::optional<QString> signedInUserId(brenk::ProviderContainer& container) {
  const auto state = container.read(brenk::authControllerProvider);
  const std::shared_ptr<brenk::User>* user = state.valueOrNull();
  // Two cases give none: the auth state has no value yet, or it has a value that holds a null
  // user.
  if (!user || !*user) return std::nullopt;
  return (*user)->id;
}

bool isOwnRole(const brenk::UserRole& role, const std::optional<QString>& signedInId) {
  // A missing signed-in id matches nothing, so with nobody signed in no role counts as one's own.
  return signedInId && role.user && role.user->id == *signedInId;
}

QList<UserRolePtr> filterUserRoles(const QList<UserRolePtr>& roles, const QString& search) {
  QList<UserRolePtr> out;
  for (const UserRolePtr& r : roles) {
    // This comes before the search test, so even an empty search can return fewer entries than it
    // was given.
    if (!r || !r->user) continue;
    const QString name = r->user->name().value_or(QString());
    const QString email = r->user->email.value_or(QString());
    if (search.isEmpty() || name.contains(search, Qt::CaseInsensitive) || email.contains(search, Qt::CaseInsensitive)) {
      out << r;
    }
  }
  return out;
}

QString avatarLetter(const std::optional<QString>& first, const std::optional<QString>& second) {
  for (const std::optional<QString>* text : {&first, &second}) {
    if (*text && !(*text)->isEmpty()) return (*text)->left(1).toUpper();
  }
  return QStringLiteral("U");
}

// With empty words kept, a double blank uses up one of the two places: "Ann  Lee" splits into
// "Ann", "" and "Lee" and gives "A", while skipping them gives "AL". Unlike avatarLetter, the case
// is left as it is.
QString initials(const QString& name, Qt::SplitBehavior words) {
  QString out;
  int count = 0;
  for (const QString& word : name.split(QLatin1Char(' '), words)) {
    out += word.left(1);
    if (++count == 2) break;
  }
  return out;
}

QString roleExplanation(const brenk::UserRole& selected, bool own, bool canManage, const QString& fallbackName) {
  // Tested before the owner case, so owners looking at their own role get this line and not the
  // one about the owner role.
  if (own) return QStringLiteral("View your current role. You cannot modify your own role.");
  if (selected.role == Role::owner) return QStringLiteral("The owner role cannot be modified.");
  // A role without a user and a user without a name both fall back to the caller's text.
  const QString name = (selected.user ? selected.user->name() : std::nullopt).value_or(fallbackName);
  if (canManage) return QStringLiteral("Configure role for ") + name + QStringLiteral(".");
  return QStringLiteral("View role for ") + name + QStringLiteral(". Only owners and admins can change roles.");
}

bool canChangeRole(bool canManage, bool own, const brenk::UserRole& selected, Role row) {
  // Owner is barred at both ends: an owner's role cannot be changed away, and the owner row cannot
  // be picked for anyone else.
  return canManage && !own && selected.role != Role::owner && row != Role::owner;
}

bool canRemove(bool canManage, bool own, const brenk::UserRole& role) {
  return canManage && !own && role.role != Role::owner;
}

QString removeQuestion(const QString& message, const brenk::UserRole& role) {
  const QString name = (role.user ? role.user->name() : std::nullopt).value_or(QStringLiteral("this user"));
  // replace() edits the string in place, hence the copy; a message without the placeholder comes
  // back unchanged.
  QString out = message;
  return out.replace(QStringLiteral("{name}"), name);
}

namespace {
void sortByEmailTeamRoles(QList<UserPtr>& users) {
  // The comparison is case-sensitive, so "Zoe@" comes before "adam@", and users without an e-mail
  // sort first as empty text. Equal e-mails keep their incoming order. Pointers are dereferenced
  // unchecked, so the list must hold no null.
  std::stable_sort(users.begin(), users.end(), [](const UserPtr& a, const UserPtr& b) {
    return a->email.value_or(QString()) < b->email.value_or(QString());
  });
}
}  // namespace

bool holdsRole(const QList<UserRolePtr>& roles, const QString& userId) {
  return std::any_of(roles.begin(), roles.end(), [&](const UserRolePtr& r) { return r && r->user && r->user->id == userId; });
}

QList<UserPtr> companyCandidates(const QList<UserRolePtr>& members, const QList<UserRolePtr>& existing) {
  QList<UserPtr> out;
  for (const UserRolePtr& m : members) {
    if (!m || !m->user || holdsRole(existing, m->user->id)) continue;
    // A person with several memberships is listed once, through the first entry met.
    const bool listed = std::any_of(out.begin(), out.end(), [&](const UserPtr& u) { return u->id == m->user->id; });
    if (!listed) out << m->user;
  }
  sortByEmailTeamRoles(out);
  return out;
}

QList<UserPtr> offeredUsers(const QList<UserPtr>& companyUsers, const QString& emailText, const UserPtr& found) {
  const QString text = emailText.trimmed();
  // Without text the company list is returned in its given order, and the found user is not added.
  if (text.isEmpty()) return companyUsers;
  QList<UserPtr> out;
  for (const UserPtr& u : companyUsers) {
    // The found user is left out here and appended once after the loop, so they appear exactly
    // once, even when their e-mail does not contain the text.
    if (found && u->id == found->id) continue;
    if (u->email.value_or(QString()).contains(text, Qt::CaseInsensitive)) out << u;
  }
  if (found) out << found;
  sortByEmailTeamRoles(out);
  return out;
}

QString addUsersLabel(int selected) {
  // Zero takes the plural form as well: "Add 0 Users".
  return selected == 1 ? QStringLiteral("Add User") : QStringLiteral("Add %1 Users").arg(selected);
}

QList<ContactRole> offeredContactRoles() {
  return {{Role::user, QStringLiteral("User")},
          {Role::viewer, QStringLiteral("Viewer")},
          {Role::editor, QStringLiteral("Editor")},
          {Role::manager, QStringLiteral("Manager")},
          {Role::admin, QStringLiteral("Administrator")}};
}

QString contactName(const brenk::User* user) {
  if (user) {
    // Only a missing name moves on to the e-mail; a name that is present but empty is returned as
    // it is.
    if (const std::optional<QString> name = user->name()) return *name;
    if (user->email) return *user->email;
  }
  return QStringLiteral("Unknown Contact");
}

QString contactRoleLabel(Role role) {
  // There is no default branch, so a compiler can warn when a new role lacks a label; the return
  // below covers values outside the enum.
  switch (role) {
    case Role::owner: return QStringLiteral("Owner");
    case Role::admin: return QStringLiteral("Administrator");
    case Role::user: return QStringLiteral("User");
    case Role::guest: return QStringLiteral("Guest");
    case Role::editor: return QStringLiteral("Editor");
    case Role::manager: return QStringLiteral("Manager");
    case Role::viewer: return QStringLiteral("Viewer");
  }
  return QString();
}

// Matches the exact, case-sensitive wording produced by contactRoleLabel; a label changed there
// without a change here would lose its group.
QString contactRoleGroup(const QString& label) {
  static const QStringList authority{QStringLiteral("Owner"), QStringLiteral("Administrator"), QStringLiteral("Manager")};
  static const QStringList standard{QStringLiteral("User"), QStringLiteral("Editor")};
  static const QStringList limited{QStringLiteral("Guest"), QStringLiteral("Viewer")};
  if (authority.contains(label)) return QStringLiteral("authority");
  if (standard.contains(label)) return QStringLiteral("standard");
  if (limited.contains(label)) return QStringLiteral("limited");
  return QString();
}

}  // namespace kestrova::team
