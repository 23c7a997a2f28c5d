#pragma once

#include <QString>
#include <map>
#include <set>

#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/enums/user_type.h"
#include "brenk_common/providers/providers.h"

namespace brenk {
class User;
}

namespace kestrova {

// What the program lets the signed-in user do, program-wide.
enum class Permission {
  viewAssessments,
  createAssessments,
  editAssessments,
  deleteAssessments,
  viewProperties,
  createProperties,
  editProperties,
  deleteProperties,
  viewReports,
  createReports,
  editReports,
  deleteReports,
  exportReports,
  viewDamageItems,
  createDamageItems,
  editDamageItems,
  deleteDamageItems,
  viewUsers,
  createUsers,
  editUsers,
  deleteUsers,
  viewCompany,
  editCompany,
  manageCompanyUsers,
  viewAnalytics,
  exportAnalytics,
  viewSystemSettings,
  editSystemSettings,
  viewAuditLogs,
  bypassApproval,
  emergencyAccess,
};
inline constexpr int kPermissionCount = 31;

using PermissionSet = std::set<Permission>;

// "viewAssessments"
QString permissionName(Permission permission);
// The name in upper case: "VIEWASSESSMENTS".
QString toJson(Permission permission);

struct RolePermissions {
  // OWNER, ADMIN, USER and GUEST only; the other roles grant nothing.
  static const std::map<brenk::Role, PermissionSet>& rolePermissions();
  // Defaults by kind of account (customer, inspector, contractor, insurer), used when the
  // roles grant nothing.
  static const std::map<brenk::UserType, PermissionSet>& userTypePermissions();
};

// The permissions the screens offer: every active (or status-less) role of the user adds its
// role's permissions whatever item it is on; with none, the defaults of the kind of account; any
// company or team membership adds viewCompany. Empty without a user.
PermissionSet calculatePermissions(const brenk::User* user);
// The permissions that may decide editing outside one item: only the user's active company and
// team memberships count (a role on a property or an assessment speaks for that item alone);
// the defaults of the kind of account where no role grants anything. Always a part of
// calculatePermissions.
PermissionSet calculateEditingPermissions(const brenk::User* user);

// The signed-in user's permissions (follows the session).
extern const brenk::Provider<PermissionSet> rbacControllerProvider;
// Whether the user may edit assessments beyond those it administers itself: editAssessments
// from its company memberships or its kind of account.
extern const brenk::Provider<bool> canEditAssessmentsProvider;

}  // namespace kestrova
