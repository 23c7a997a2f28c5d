#pragma once

#include <QString>

#include "brenk_common/models/user.h"

namespace vorta {

// The first letters of the first and last name (each when not empty), upper-cased; else the
// first letter of the e-mail upper-cased; else "?".
QString userInitials(const brenk::User& user);
// The first letters of the first and last name (each when not empty), upper-cased; "?" when
// both are empty (no e-mail fallback: the sidebar's user tile and the assignee picker).
QString nameInitials(const QString& firstName, const QString& lastName);

}  // namespace vorta
