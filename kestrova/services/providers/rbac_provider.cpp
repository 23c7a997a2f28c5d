/*
 * Works out what the signed-in user may do from the roles held and, where these grant nothing,
 * from the user's type. Two fixed tables give the permissions for a role and for a type, and the
 * calculate functions combine them without keeping any state. The providers pass in the session's
 * user and watch the session, so their answers follow a sign-in or sign-out. Two results are kept
 * apart: the general permissions come from every counting role, the editing permissions from
 * entity roles only.
 */
#include "kestrova/services/providers/rbac_provider.h"

#include <memory>

#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/auth_controller.h"

using namespace brenk;

namespace kestrova {

namespace {

using P = Permission;

// Indexed by the enum's number, so the order must match Permission exactly: number 0 gives
// "viewAssessments". A permission inserted in the enum needs its name at the same place here, or
// the names after it shift.
const char* const kNames[kPermissionCount] = {
    "viewAssessments",    "createAssessments", "editAssessments",   "deleteAssessments", "viewProperties",
    "createProperties",   "editProperties",    "deleteProperties",  "viewReports",       "createReports",
    "editReports",        "deleteReports",     "exportReports",     "viewDamageItems",   "createDamageItems",
    "editDamageItems",    "deleteDamageItems", "viewUsers",         "createUsers",       "editUsers",
    "deleteUsers",        "viewCompany",       "editCompany",       "manageCompanyUsers", "viewAnalytics",
    "exportAnalytics",    "viewSystemSettings", "editSystemSettings", "viewAuditLogs",   "bypassApproval",
    "emergencyAccess"};

// Relies on the enum's values running from 0 to kPermissionCount - 1 without gaps.
PermissionSet allPermissions() {
  PermissionSet all;
  for (int i = 0; i < kPermissionCount; ++i) all.insert(static_cast<Permission>(i));
  return all;
}

// A role without a status counts as active; one with any other status than active grants nothing.
// Callers dereference role.role after this check, so the test for its presence has to stay.
bool counts(const UserRole& role) {
  if (!role.role) return false;
  return !role.status || *role.status == UserRoleStatus::active;
}

// Adds to the set and never removes, so several roles give the union of their permissions. A role
// missing from the table adds nothing.
void addRole(PermissionSet& set, Role role) {
  const auto& table = RolePermissions::rolePermissions();
  const auto it = table.find(role);
  if (it != table.end()) set.insert(it->second.begin(), it->second.end());
}

void addTypeDefaults(PermissionSet& set, UserType type) {
  const auto& table = RolePermissions::userTypePermissions();
  const auto it = table.find(type);
  if (it != table.end()) set.insert(it->second.begin(), it->second.end());
}

// Watches the session, so a provider that calls this is worked out again when the session changes.
std::shared_ptr<User> signedInUser(Ref& ref) {
  const auto session = ref.watch(authControllerProvider);
  const std::shared_ptr<User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}

}  // namespace

QString permissionName(Permission permission) { return QString::fromLatin1(kNames[static_cast<int>(permission)]); }

// Upper-cases the name without separators: viewAssessments becomes "VIEWASSESSMENTS".
QString toJson(Permission permission) { return permissionName(permission).toUpper(); }

// Built on the first call and then shared, so the returned reference stays valid while the program
// runs.
const std::map<Role, PermissionSet>& RolePermissions::rolePermissions() {
  static const std::map<Role, PermissionSet> table = [] {
    std::map<Role, PermissionSet> t;
    t[Role::owner] = allPermissions();
    // The admin starts from the full set and loses five permissions, so a permission newly added
    // to the enum goes to owner and admin unless it is erased here. User and guest list theirs one
    // by one and don't get it by themselves.
    PermissionSet admin = allPermissions();
    for (P p : {P::deleteUsers, P::manageCompanyUsers, P::editSystemSettings, P::bypassApproval, P::emergencyAccess}) {
      admin.erase(p);
    }
    t[Role::admin] = admin;
    t[Role::user] = {P::viewAssessments, P::createAssessments, P::editAssessments, P::viewProperties,
                     P::viewReports,     P::viewDamageItems,   P::createDamageItems, P::editDamageItems,
                     P::viewCompany,     P::viewAnalytics};
    t[Role::guest] = {P::viewAssessments, P::viewProperties, P::viewReports};
    return t;
  }();
  return table;
}

// Used only as a fallback, when the roles of a user grant nothing.
const std::map<UserType, PermissionSet>& RolePermissions::userTypePermissions() {
  static const std::map<UserType, PermissionSet> table = {
      {UserType::customer, {P::viewAssessments, P::viewProperties, P::viewReports, P::viewDamageItems}},
      {UserType::inspector,
       {P::viewAssessments, P::createAssessments, P::editAssessments, P::viewProperties, P::viewReports,
        P::createReports, P::editReports, P::viewDamageItems, P::createDamageItems, P::editDamageItems,
        P::viewAnalytics}},
      {UserType::contractor,
       {P::viewAssessments, P::viewProperties, P::viewReports, P::viewDamageItems, P::createDamageItems,
        P::editDamageItems}},
      {UserType::insurer,
       {P::viewAssessments, P::viewProperties, P::viewReports, P::exportReports, P::viewDamageItems,
        P::viewAnalytics, P::exportAnalytics}},
  };
  return table;
}

// Any role that grants something replaces the type's defaults instead of adding to them: an
// inspector whose only role is guest gets the guest's 3 permissions, not the inspector's 11. A
// null user gets none.
PermissionSet calculatePermissions(const User* user) {
  PermissionSet set;
  if (!user) return set;
  for (const auto& role : user->userRoles) {
    if (role && counts(*role)) addRole(set, *role->role);
  }
  if (set.empty()) addTypeDefaults(set, user->userType);
  // Added after the test for an empty set, so belonging to an entity doesn't by itself suppress
  // the type's defaults.
  if (!user->entities().isEmpty()) set.insert(P::viewCompany);
  return set;
}

// Collects two sets: what all counting roles grant, and what entity roles grant. Only the second
// is returned; the first decides whether the type's defaults apply. A customer who is owner of a
// property and has no entity role gets an empty set here, while an inspector without any counting
// role gets the inspector's defaults.
PermissionSet calculateEditingPermissions(const User* user) {
  PermissionSet set;
  if (!user) return set;
  PermissionSet fromAnyItem;
  for (const auto& role : user->userRoles) {
    if (!role || !counts(*role)) continue;
    addRole(fromAnyItem, *role->role);
    if (role->userRoleType == UserRoleType::entity) addRole(set, *role->role);
  }
  // Never more than the permissions shown: the defaults only where no role grants anything.
  if (fromAnyItem.empty()) addTypeDefaults(set, user->userType);
  return set;
}

const Provider<PermissionSet> rbacControllerProvider(QStringLiteral("rbacControllerProvider"), [](Ref& ref) {
  const std::shared_ptr<User> user = signedInUser(ref);
  return calculatePermissions(user.get());
});

// Asks the editing permissions and not the general ones, so it can be false for a user whose
// general set contains editAssessments.
const Provider<bool> canEditAssessmentsProvider(QStringLiteral("canEditAssessmentsProvider"), [](Ref& ref) {
  (void)ref.watch(rbacControllerProvider);
  const std::shared_ptr<User> user = signedInUser(ref);
  return calculateEditingPermissions(user.get()).count(Permission::editAssessments) > 0;
});

}  // namespace kestrova
