#include "vorta/utils/date_labels.h"

#include <QDateTime>

namespace vorta {

namespace {

QDateTime localDateTimeOf(const brenk::DateTime& moment) { return moment.toLocal().toQDateTime(); }

QString englishMonthDay(const QDate& date) {
  static const char* const kMonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return QLatin1String(kMonthAbbreviations[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.day());
}

QString monthDayInYearOf(const QDate& date, const brenk::Clock& clock) {
  const int currentYear = localDateTimeOf(clock.now()).date().year();
  if (date.year() == currentYear) return englishMonthDay(date);
  return englishMonthDay(date) + QStringLiteral(", ") + QString::number(date.year());
}

}  // namespace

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
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  const QString time = QString::number(hour12) + QLatin1Char(':') +
                       QStringLiteral("%1").arg(local.time().minute(), 2, 10, QLatin1Char('0')) +
                       (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
  return QStringLiteral("Updated ") + monthDayInYearOf(local.date(), clock) + QStringLiteral(", ") + time;
}

}  // namespace vorta
