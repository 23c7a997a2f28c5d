/*
 * Turns moments into short English labels. The month-name labels go through localDateTimeOf, so
 * they show the day and hour of the local zone, while formatDayMonthYear reads the date in the
 * moment's own zone. Functions whose text depends on the present take it from the given clock, for
 * the current year as well as for an age. formatRelativeAge hands over to formatDayMonthYear once
 * a moment is a week old.
 */
#include "vorta/utils/date_labels.h"

#include <QDateTime>

namespace vorta {

namespace {

QDateTime localDateTimeOf(const brenk::DateTime& moment) { return moment.toLocal().toQDateTime(); }

QString englishMonthDay(const QDate& date) {
  return monthAbbreviation(date.month()) + QLatin1Char(' ') + QString::number(date.day());
}

QString monthDayInYearOf(const QDate& date, const brenk::Clock& clock) {
  // The current year is read in local time too, so both sides of the comparison use one zone
  // around New Year; the date passed in must already be local.
  const int currentYear = localDateTimeOf(clock.now()).date().year();
  if (date.year() == currentYear) return englishMonthDay(date);
  return englishMonthDay(date) + QStringLiteral(", ") + QString::number(date.year());
}

}  // namespace

QDate localDateOf(const brenk::DateTime& moment) { return localDateTimeOf(moment).date(); }

QString monthAbbreviation(int month) {
  static const char* const kMonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Keeps the index within the twelve names; the month 0 of an invalid QDate yields an empty text.
  if (month < 1 || month > 12) return {};
  return QLatin1String(kMonthAbbreviations[month - 1]);
}

QString formatDayMonthYear(const brenk::DateTime& moment) {
  const QDate date = moment.toQDateTime().date();
  return QStringLiteral("%1/%2/%3")
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.year());
}

QString formatRelativeAge(const brenk::DateTime& moment, const brenk::Clock& clock) {
  // Integer division drops the fraction: 7199 seconds give "1h ago". A future moment gives a
  // negative or zero count and so falls into the first case.
  const qint64 seconds = clock.now().microsecondsSince(moment) / 1000000;
  if (seconds < 60) return QStringLiteral("just now");
  if (seconds < 3600) return QString::number(seconds / 60) + QStringLiteral("m ago");
  if (seconds < 86400) return QString::number(seconds / 3600) + QStringLiteral("h ago");
  if (seconds < 7 * 86400) return QString::number(seconds / 86400) + QStringLiteral("d ago");
  return formatDayMonthYear(moment);
}

QString formatMonthDay(const brenk::DateTime& moment) { return englishMonthDay(localDateTimeOf(moment).date()); }

QString formatMonthDayYear(const brenk::DateTime& moment) {
  const QDate date = localDateTimeOf(moment).date();
  return englishMonthDay(date) + QStringLiteral(", ") + QString::number(date.year());
}

QString formatShortDate(const brenk::DateTime& moment, const brenk::Clock& clock) {
  return monthDayInYearOf(localDateTimeOf(moment).date(), clock);
}

QString formatUpdatedAt(const std::optional<brenk::DateTime>& moment, const brenk::Clock& clock) {
  if (!moment) return QStringLiteral("Updated unknown");
  const QDateTime local = localDateTimeOf(*moment);
  const int hour = local.time().hour();
  // Hours 0 and 12 both show as 12, and 13 becomes 1.
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  const QString time = QString::number(hour12) + QLatin1Char(':') +
                       QStringLiteral("%1").arg(local.time().minute(), 2, 10, QLatin1Char('0')) +
                       (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
  return QStringLiteral("Updated ") + monthDayInYearOf(local.date(), clock) + QStringLiteral(", ") + time;
}

}  // namespace vorta
