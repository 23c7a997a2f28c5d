/*
 * Holds a fixed table of appointments and answers questions about it by date, and works out the
 * month grid, month paging and display texts. The query functions derive their lists from
 * builtInAppointments() on each call and return copies, so callers cannot alter the table. The
 * three providers at the end hold the state that the schedule screen reads and changes.
 */
#include "kestrova/screens/schedule/schedule_calendar.h"

#include <QLocale>
#include <algorithm>

namespace kestrova::schedule {

namespace {

QDateTime scheduleLocal(int month, int day, int hour, int minute) {
  return QDateTime(QDate(2025, month, day), QTime(hour, minute));
}

// A fixed locale keeps month names and AM/PM the same whatever the system language is.
QLocale scheduleLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }

}  // namespace

// The last column repeats the start time as text. Nothing derives it, so a changed start needs a
// changed label.
const QList<Appointment>& builtInAppointments() {
  static const QList<Appointment> entries{
      {"1", "Property Inspection", "Inspection", scheduleLocal(5, 5, 9, 0), scheduleLocal(5, 5, 11, 0), "9:00 AM"},
      {"2", "Client Meeting", "Meeting", scheduleLocal(5, 5, 14, 0), scheduleLocal(5, 5, 15, 0), "2:00 PM"},
      {"3", "Assessment", "Assessment", scheduleLocal(5, 12, 10, 30), scheduleLocal(5, 12, 12, 30), "10:30 AM"},
      {"4", "Pre-purchase Inspection", "Inspection", scheduleLocal(5, 16, 9, 0), scheduleLocal(5, 16, 11, 30), "9:00 AM"},
      {"5", "Safety Inspection", "Inspection", scheduleLocal(5, 18, 13, 0), scheduleLocal(5, 18, 15, 0), "1:00 PM"},
      {"6", "Team Meeting", "Meeting", scheduleLocal(5, 18, 16, 0), scheduleLocal(5, 18, 17, 0), "4:00 PM"},
      {"7", "Building Code Review", "Review", scheduleLocal(5, 25, 11, 0), scheduleLocal(5, 25, 13, 0), "11:00 AM"},
      {"8", "Client Consultation", "Meeting", scheduleLocal(5, 25, 14, 30), scheduleLocal(5, 25, 16, 0), "2:30 PM"},
  };
  return entries;
}

QList<Appointment> appointmentsOn(const QDate& day) {
  QList<Appointment> out;
  if (!day.isValid()) return out;
  for (const Appointment& entry : builtInAppointments()) {
    // Compares the start date alone; an entry running past midnight would count for its first day.
    if (entry.start.date() == day) out << entry;
  }
  return out;
}

QList<Appointment> allAppointments() {
  QList<Appointment> out = builtInAppointments();
  // Sorts a copy, and stably, so entries with equal starts keep their table order.
  std::stable_sort(out.begin(), out.end(), [](const Appointment& a, const Appointment& b) { return a.start < b.start; });
  return out;
}

QList<Appointment> upcomingAppointments(const QDateTime& now) {
  QList<Appointment> out;
  for (const Appointment& entry : allAppointments()) {
    if (entry.start > now) out << entry;
    // The input is sorted, so the first three hits are the nearest. At 14:00 on 18 May 2025 these
    // are entries 6, 7 and 8.
    if (out.size() == 3) break;
  }
  return out;
}

int typeColorIndex(const QString& type) {
  if (type == QLatin1String("Assessment")) return 1;
  if (type == QLatin1String("Review")) return 2;
  if (type == QLatin1String("Meeting")) return 3;
  return 0;
}

QList<QDate> calendarDays(const QDate& focused) {
  QList<QDate> out;
  if (!focused.isValid()) return out;
  const QDate first(focused.year(), focused.month(), 1);
  // Whole calendar days, so a change of daylight-saving time cannot repeat or skip one.
  const QDate start = first.addDays(-(first.dayOfWeek() % 7));
  for (int i = 0; i < 42; ++i) out << start.addDays(i);
  return out;
}

QDateTime previousMonth(const QDateTime& focused) {
  const QDate day = focused.date();
  // Goes to the first before moving, because addMonths() shortens days a month lacks: 31 March
  // would become 28 February.
  return QDateTime(QDate(day.year(), day.month(), 1).addMonths(-1), QTime(0, 0));
}

QDateTime nextMonth(const QDateTime& focused) {
  const QDate day = focused.date();
  return QDateTime(QDate(day.year(), day.month(), 1).addMonths(1), QTime(0, 0));
}

QString monthTitle(const QDate& focused) { return scheduleLocale().toString(focused, QStringLiteral("MMMM yyyy")); }

QString appointmentDateText(const Appointment& appointment) {
  return scheduleLocale().toString(appointment.start.date(), QStringLiteral("MMMM d, yyyy"));
}

QString appointmentTimeRange(const Appointment& appointment) {
  const QLocale locale = scheduleLocale();
  return locale.toString(appointment.start.time(), QStringLiteral("h:mm AP")) + QStringLiteral(" - ") +
         locale.toString(appointment.end.time(), QStringLiteral("h:mm AP"));
}

const brenk::SettableProvider<QDateTime> focusedDayProvider(
    QStringLiteral("focusedDayProvider"), [](brenk::Ref&) { return QDateTime::currentDateTime(); },
    brenk::Lifetime::KeepAlive);
const brenk::SettableProvider<QDateTime> selectedDateProvider(
    QStringLiteral("selectedDateProvider"), [](brenk::Ref&) { return QDateTime::currentDateTime(); },
    brenk::Lifetime::KeepAlive);
// Lower case, as the screen compares it with its lower-cased button captions.
const brenk::SettableProvider<QString> monthViewModeProvider(
    QStringLiteral("monthViewModeProvider"), [](brenk::Ref&) { return QStringLiteral("month"); },
    brenk::Lifetime::KeepAlive);

}  // namespace kestrova::schedule
