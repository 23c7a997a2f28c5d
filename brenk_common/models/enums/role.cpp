/*
 * Converts roles, the kinds of item they are on and membership states to and from wire words, with
 * a table for each enumeration. Roles and item kinds are read through enumFromWire and end in a
 * fallback value. The membership state is read by its own loop, which can report that there was no
 * match.
 */
#include "brenk_common/models/enums/role.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

constexpr std::array<WireEntry<Role>, 7> kRoles{{
    {Role::owner, "OWNER", "owner"},
    {Role::admin, "ADMIN", "admin"},
    {Role::user, "USER", "user"},
    {Role::guest, "GUEST", "guest"},
    {Role::editor, "EDITOR", "editor"},
    {Role::manager, "MANAGER", "manager"},
    {Role::viewer, "VIEWER", "viewer"},
}};

// "ASSESSMENTFILE" has no separator; "ASSESSMENT_FILE" would match no row and read as property.
constexpr std::array<WireEntry<UserRoleType>, 5> kRoleTypes{{
    {UserRoleType::property, "PROPERTY", "property"},
    {UserRoleType::entity, "ENTITY", "entity"},
    {UserRoleType::assessment, "ASSESSMENT", "assessment"},
    {UserRoleType::report, "REPORT", "report"},
    {UserRoleType::assessmentFile, "ASSESSMENTFILE", "assessmentFile"},
}};

constexpr std::array<WireEntry<UserRoleStatus>, 3> kRoleStatuses{{
    {UserRoleStatus::active, "ACTIVE", "active"},
    {UserRoleStatus::pending, "PENDING", "pending"},
    {UserRoleStatus::declined, "DECLINED", "declined"},
}};

}  // namespace

// An unknown word such as "SUPERVISOR" becomes guest, for which administers() is false.
Role roleFromString(const std::optional<QString>& text) { return enumFromWire(kRoles, text, Role::guest); }

UserRoleType userRoleTypeFromString(const std::optional<QString>& text) {
  return enumFromWire(kRoleTypes, text, UserRoleType::property);
}

std::optional<UserRoleStatus> userRoleStatusFromString(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // The comparison is the one enumFromWire makes: case is ignored but spaces count, so " active"
  // gives no status.
  const QString upper = text->toUpper();
  for (const auto& entry : kRoleStatuses) {
    if (upper == QLatin1String(entry.wire)) return entry.value;
  }
  return std::nullopt;
}

QString toWire(Role role) { return enumToWire(kRoles, role); }
QString toWire(UserRoleType type) { return enumToWire(kRoleTypes, type); }
QString toWire(UserRoleStatus status) { return enumToWire(kRoleStatuses, status); }
QString toString(Role role) { return enumTextForm(kRoles, "Role", role); }
QString toString(UserRoleType type) { return enumTextForm(kRoleTypes, "UserRoleType", type); }
QString toString(UserRoleStatus status) { return enumTextForm(kRoleStatuses, "UserRoleStatus", status); }

}  // namespace brenk
