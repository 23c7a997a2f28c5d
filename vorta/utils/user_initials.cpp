#include "vorta/utils/user_initials.h"

namespace vorta {

QString userInitials(const brenk::User& user) {
  QString initials;
  if (user.firstName && !user.firstName->isEmpty()) initials += user.firstName->left(1);
  if (user.lastName && !user.lastName->isEmpty()) initials += user.lastName->left(1);
  initials = initials.trimmed().toUpper();
  if (!initials.isEmpty()) return initials;
  if (user.email && !user.email->isEmpty()) return user.email->left(1).toUpper();
  return QStringLiteral("?");
}

}  // namespace vorta
