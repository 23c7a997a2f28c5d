/*
 * Makes the short texts that go with a comment, namely its sender's name, its age and an avatar
 * letter, with a fallback for missing data.
 */
#include "vorta/utils/comment_labels.h"

namespace vorta {

QString commentSenderName(const brenk::User* user) {
  if (!user) return QStringLiteral("Unknown");
  // Trimming removes the joining space when one name is missing and leaves nothing when both are,
  // which leads on to the e-mail address.
  const QString name = (user->firstName.value_or(QString()) + QLatin1Char(' ') + user->lastName.value_or(QString())).trimmed();
  if (!name.isEmpty()) return name;
  if (user->email && !user->email->isEmpty()) return *user->email;
  return QStringLiteral("Unknown");
}

QString commentRelativeTime(const std::optional<brenk::DateTime>& createdAt, const brenk::Clock& clock) {
  if (!createdAt) return {};
  const qint64 seconds = clock.now().microsecondsSince(*createdAt) / 1000000;
  // Division rounds down, so 7199 seconds read "1h ago". A negative age fails all three checks.
  if (seconds >= 86400) return QString::number(seconds / 86400) + QStringLiteral("d ago");
  if (seconds >= 3600) return QString::number(seconds / 3600) + QStringLiteral("h ago");
  if (seconds >= 60) return QString::number(seconds / 60) + QStringLiteral("m ago");
  return QStringLiteral("just now");
}

QString senderInitial(const QString& sender) {
  if (sender.isEmpty()) return QStringLiteral("?");
  return sender.left(1).toUpper();
}

}  // namespace vorta
