#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace brenk {

// A user's role on a shared item. Owners and admins administer the item.
enum class Role { owner, admin, user, guest, editor, manager, viewer };

// Kind of item a role is on.
enum class UserRoleType { property, entity, assessment, report, assessmentFile };

// State of a membership or invitation; pending is an invitation not answered yet.
enum class UserRoleStatus { active, pending, declined };

// Each reads its wire word in any case.
// None or an unknown word gives guest.
Role roleFromString(const std::optional<QString>& text);
// None or an unknown word gives property.
UserRoleType userRoleTypeFromString(const std::optional<QString>& text);
// None or an unknown word gives no status.
std::optional<UserRoleStatus> userRoleStatusFromString(const std::optional<QString>& text);

// Wire words: "OWNER", "ASSESSMENTFILE", "PENDING", ...
QString toWire(Role role);
QString toWire(UserRoleType type);
QString toWire(UserRoleStatus status);
// "Role.owner", "UserRoleType.assessmentFile", "UserRoleStatus.pending"
QString toString(Role role);
QString toString(UserRoleType type);
QString toString(UserRoleStatus status);

// Owner or admin.
inline bool administers(Role role) { return role == Role::owner || role == Role::admin; }

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::Role)
Q_DECLARE_METATYPE(brenk::UserRoleType)
Q_DECLARE_METATYPE(brenk::UserRoleStatus)
