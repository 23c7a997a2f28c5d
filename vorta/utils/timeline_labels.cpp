/*
 * Builds the texts for a task timeline: day headings, short dates, task counts and date ranges.
 * The longer date forms are put together from shortDate, and moments are turned into local days
 * before they are compared or shown.
 */
#include "vorta/utils/timeline_labels.h"

#include "vorta/utils/date_labels.h"

namespace vorta {

QString formatGroupPrimary(const QDate& day, const QDate& today) {
  // Positive for a day after today: from 4 to 5 March gives 1, "Tomorrow".
  const qint64 days = today.daysTo(day);
  if (days == 0) return QStringLiteral("Today");
  if (days == 1) return QStringLiteral("Tomorrow");
  if (days == -1) return QStringLiteral("Yesterday");
  static const char* const kWeekdayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                              "Friday", "Saturday", "Sunday"};
  // Qt counts from 1 for Monday to 7 for Sunday, so Wednesday, 3, reads index 2.
  const int weekday = day.dayOfWeek();
  if (weekday < 1 || weekday > 7) return {};
  return QLatin1String(kWeekdayNames[weekday - 1]);
}

QString shortDate(const QDate& day) {
  return monthAbbreviation(day.month()) + QLatin1Char(' ') + QString::number(day.day());
}

QString formatGroupSecondary(const QDate& day) {
  return shortDate(day) + QStringLiteral(", ") + QString::number(day.year());
}

QString taskCountLabel(int count) {
  return count == 1 ? QStringLiteral("1 task") : QString::number(count) + QStringLiteral(" tasks");
}

std::optional<QString> formatDateRange(const std::optional<brenk::DateTime>& start,
                                       const std::optional<brenk::DateTime>& due) {
  if (!start && !due) return std::nullopt;
  // Past this line both dates are set, so both may be dereferenced.
  if (!start || !due) return shortDate(localDateOf(start ? *start : *due));
  const QDate from = localDateOf(*start);
  const QDate to = localDateOf(*due);
  if (from == to) return shortDate(from);
  return shortDate(from) + QStringLiteral(" \u2192 ") + shortDate(to);
}

}  // namespace vorta
