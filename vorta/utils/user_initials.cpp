/*
 * Makes the short initials shown for a person, with fallbacks when names are missing.
 */
#include "vorta/utils/user_initials.h"

namespace vorta {

QString userInitials(const brenk::User& user) {
  QString initials;
  if (user.firstName && !user.firstName->isEmpty()) initials += user.firstName->left(1);
  if (user.lastName && !user.lastName->isEmpty()) initials += user.lastName->left(1);
  // A name that begins with a space adds only a blank; trimming removes it, so the e-mail fallback
  // still applies if nothing else is left.
  initials = initials.trimmed().toUpper();
  if (!initials.isEmpty()) return initials;
  if (user.email && !user.email->isEmpty()) return user.email->left(1).toUpper();
  return QStringLiteral("?");
}

QString nameInitials(const QString& firstName, const QString& lastName) {
  QString out;
  if (!firstName.isEmpty()) out += firstName.at(0).toUpper();
  if (!lastName.isEmpty()) out += lastName.at(0).toUpper();
  return out.isEmpty() ? QStringLiteral("?") : out;
}

}  // namespace vorta
