/*
 * Formats the title and the age of a recent prompt for display.
 */
#include "kestrova/screens/assessments/models/prompt_history_format.h"

#include <QDateTime>

namespace kestrova {

QString promptHistoryTitle(const QString& content) {
  constexpr int kPromptTitleLength = 80;
  if (content.size() <= kPromptTitleLength) return content;
  return content.left(kPromptTitleLength) + QStringLiteral("...");
}

QString formatPromptUsedAt(const brenk::DateTime& usedAt, const brenk::DateTime& now) {
  // Each unit is cut from the one before by whole division, so ages round down: 7199 seconds make
  // 119 minutes, then 1 hour, shown as "1h ago".
  const qint64 seconds = now.microsecondsSince(usedAt) / 1000000;
  if (seconds < 60) return QStringLiteral("Just now");
  const qint64 minutes = seconds / 60;
  if (minutes < 60) return QStringLiteral("%1m ago").arg(minutes);
  const qint64 hours = minutes / 60;
  if (hours < 24) return QStringLiteral("%1h ago").arg(hours);
  const qint64 days = hours / 24;
  if (days < 7) return QStringLiteral("%1d ago").arg(days);
  // From 7 full days on, the day is taken in local time, so it follows the user's time zone.
  const QDate date = usedAt.toLocal().toQDateTime().toLocalTime().date();
  return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

}  // namespace kestrova
