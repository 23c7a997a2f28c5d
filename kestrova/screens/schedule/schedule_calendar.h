#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "brenk_common/providers/providers.h"

// The schedule's appointments and calendar, without widgets: the built-in entries, the six-week
// month grid, the entry lists and the month paging.
namespace kestrova::schedule {

struct Appointment {
  QString id;
  QString title;
  QString type;  // "Inspection", "Assessment", "Meeting" or "Review"
  QDateTime start;
  QDateTime end;
  QString timeLabel;
};

// The eight built-in entries of May 2025 (local time), in their table order.
const QList<Appointment>& builtInAppointments();
// The day's entries in table order; none for a day without entries or an invalid date.
QList<Appointment> appointmentsOn(const QDate& day);
// Every entry by start, earliest first.
QList<Appointment> allAppointments();
// At most three entries starting strictly after `now`, earliest first.
QList<Appointment> upcomingAppointments(const QDateTime& now);
// Index into the theme's categorical chart colours: Inspection 0, Assessment 1, Review 2,
// Meeting 3, anything else 0.
int typeColorIndex(const QString& type);

// The 42 days of the month grid of `focused`: from the Sunday on or before the month's first day.
QList<QDate> calendarDays(const QDate& focused);
// The first day, 00:00 local time, of the month before or after the one of `focused`.
QDateTime previousMonth(const QDateTime& focused);
QDateTime nextMonth(const QDateTime& focused);
// "MMMM yyyy".
QString monthTitle(const QDate& focused);
// "MMMM d, yyyy" and "h:mm a - h:mm a" of an entry.
QString appointmentDateText(const Appointment& appointment);
QString appointmentTimeRange(const Appointment& appointment);

// Kept for the run: the month on show, the highlighted day and the Month/Week segment.
extern const brenk::SettableProvider<QDateTime> focusedDayProvider;
extern const brenk::SettableProvider<QDateTime> selectedDateProvider;
extern const brenk::SettableProvider<QString> monthViewModeProvider;

}  // namespace kestrova::schedule
