/*
 * Checks the schedule in two layers. The first tests call the date functions directly with fixed
 * dates, so the grid, the paging and the upcoming list do not depend on today. The last one signs
 * in, opens the schedule route in the shell and clicks through it, comparing the widgets with the
 * providers that hold the focused day, the selected day and the view mode.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "kestrova/screens/schedule/schedule_calendar.h"
#include "kestrova/screens/schedule/schedule_screen.h"
#include "tests/kestrova/shell/shell_test_support.h"

using namespace kestrova;
using namespace kestrova::schedule;

namespace {

// Keeps the order of the entries, so comparing the result also checks how a day's appointments are
// sorted.
QStringList scheduleTitles(const QList<Appointment>& entries) {
  QStringList out;
  for (const auto& e : entries) out << e.title;
  return out;
}

}  // namespace

// The grid has six weeks of seven days, 42 in all. May 1, 2025 is a Thursday, so four April days
// lead from Sunday the 27th; with May's 31 that makes 35, and seven June days fill the last row.
TEST(ScheduleCalendar, MayGridRunsFromTheSundayBeforeTheFirst) {
  const QList<QDate> days = calendarDays(QDate(2025, 5, 20));
  ASSERT_EQ(days.size(), 42);
  EXPECT_EQ(days.front(), QDate(2025, 4, 27));
  EXPECT_EQ(days.back(), QDate(2025, 6, 7));
  for (int i = 1; i < days.size(); ++i) EXPECT_EQ(days[i - 1].addDays(1), days[i]);
  struct Day {
    int day;
    QStringList entries;
  };
  // The final entry is a day without appointments and must give an empty list.
  const Day expected[] = {{5, {"Property Inspection", "Client Meeting"}},
                          {12, {"Assessment"}},
                          {16, {"Pre-purchase Inspection"}},
                          {18, {"Safety Inspection", "Team Meeting"}},
                          {25, {"Building Code Review", "Client Consultation"}},
                          {6, {}}};
  for (const Day& d : expected) EXPECT_EQ(scheduleTitles(appointmentsOn(QDate(2025, 5, d.day))), d.entries) << d.day;
  EXPECT_TRUE(appointmentsOn(QDate()).isEmpty());
  // The day and month match an appointment's but the year does not, so this fails if the year is
  // left out of the comparison.
  EXPECT_TRUE(appointmentsOn(QDate(2024, 5, 5)).isEmpty());
  // August 2025 starts on a Friday: its 31st is in the sixth row.
  const QList<QDate> august = calendarDays(QDate(2025, 8, 1));
  // Five July days come first, so the 1st is at index 5 and the 31st at 5 + 30 = 35, the first
  // cell of the sixth row. A grid of five rows would lose it.
  EXPECT_EQ(august.indexOf(QDate(2025, 8, 31)), 35);
  EXPECT_EQ(monthTitle(QDate(2025, 5, 1)), QStringLiteral("May 2025"));
}

// Paging lands on the first of the month at midnight, whatever the day and time it starts from.
// January 15 at 13:40 goes back to December 1, and December 31 at 23:00 goes on to January 1, not
// to the 31st.
TEST(ScheduleCalendar, PagingAcrossAYearEnd) {
  const QDateTime january(QDate(2026, 1, 15), QTime(13, 40));
  EXPECT_EQ(previousMonth(january), QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
  EXPECT_EQ(nextMonth(previousMonth(january)), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
  EXPECT_EQ(nextMonth(QDateTime(QDate(2025, 12, 31), QTime(23, 0))), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
}

TEST(ScheduleCalendar, ListsAndUpcomingAtAFixedTime) {
  const auto all = allAppointments();
  ASSERT_EQ(all.size(), 8);
  EXPECT_EQ(all.front().title, QStringLiteral("Property Inspection"));
  EXPECT_EQ(appointmentDateText(all.front()), QStringLiteral("May 5, 2025"));
  EXPECT_EQ(appointmentTimeRange(all.front()), QStringLiteral("9:00 AM - 11:00 AM"));
  EXPECT_EQ(appointmentTimeRange(all.back()), QStringLiteral("2:30 PM - 4:00 PM"));
  QStringList ids;
  // Six appointments are still to come after noon on May 10, yet three are returned: the list
  // holds the earliest ones and is cut at three.
  for (const auto& e : upcomingAppointments(QDateTime(QDate(2025, 5, 10), QTime(12, 0)))) ids << e.id;
  EXPECT_EQ(ids, (QStringList{"3", "4", "5"}));
  // The last appointment starts at 14:30. At that very minute it no longer counts as upcoming,
  // while a minute earlier it is the only one left.
  EXPECT_TRUE(upcomingAppointments(QDateTime(QDate(2025, 5, 25), QTime(14, 30))).isEmpty());
  EXPECT_EQ(upcomingAppointments(QDateTime(QDate(2025, 5, 25), QTime(14, 29))).size(), 1);
  EXPECT_EQ(typeColorIndex(QStringLiteral("Meeting")), 3);
  EXPECT_EQ(typeColorIndex(QStringLiteral("Other")), 0);
}

namespace {

class ScheduleScreenTest : public testsupport::ShellTest {
 protected:
  // Several widgets may carry one name, so this returns the first that is not hidden within the
  // window, or null. Asking relative to the window works even if the window itself is not on
  // screen.
  template <typename T = QWidget>
  T* shown(const QString& name) {
    for (T* w : window().findChildren<T*>(name)) {
      if (w->isVisibleTo(&window())) return w;
    }
    return nullptr;
  }
};

}  // namespace

TEST_F(ScheduleScreenTest, TheCalendarPagesToMayAndSelectsADay) {
  signInToDashboard();
  router().go(QStringLiteral("/schedule"));
  settle();
  auto* screen = qobject_cast<ScheduleScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(screen);
  // Focusing a day in June by hand makes one step back lead to May, whatever month the test runs
  // in.
  container().set(focusedDayProvider, QDateTime(QDate(2025, 6, 3), QTime(8, 0)));
  settle();
  shown<QToolButton>(QStringLiteral("schedulePreviousMonth"))->click();
  settle();
  EXPECT_EQ(shown<QLabel>(QStringLiteral("scheduleMonthTitle"))->text(), QStringLiteral("May 2025"));
  const QList<QWidget*> cells = screen->dayCells();
  ASSERT_EQ(cells.size(), 42);
  EXPECT_EQ(cells.front()->property("day").toDate(), QDate(2025, 4, 27));
  EXPECT_FALSE(cells.front()->property("inMonth").toBool());
  // The grid starts on April 27, so index 8 is May 5 and index 9, clicked further down, is May 6.
  QWidget* fifth = cells[8];
  EXPECT_EQ(fifth->property("day").toDate(), QDate(2025, 5, 5));
  EXPECT_EQ(fifth->property("entryCount").toInt(), 2);
  EXPECT_EQ(fifth->property("chips").toStringList(), (QStringList{"Property Inspection", "Client Meeting"}));
  screenshot(QStringLiteral("schedule_calendar_may"));

  QTest::mouseClick(screen->dayCells()[9], Qt::LeftButton);
  settle();
  EXPECT_EQ(container().read(selectedDateProvider).date(), QDate(2025, 5, 6));

  shown<QPushButton>(QStringLiteral("scheduleModeWeek"))->click();
  settle();
  EXPECT_EQ(container().read(monthViewModeProvider), QStringLiteral("week"));
  // Choosing the week mode changes the provider, but the grid still has its 42 cells.
  EXPECT_EQ(screen->dayCells().size(), 42);

  shown<QPushButton>(QStringLiteral("scheduleView1"))->click();
  settle();
  EXPECT_EQ(screen->currentView(), 1);
  QStringList rows;
  // Only titles visible in the window are counted, so labels of a hidden view cannot add to the
  // eight rows.
  for (auto* title : window().findChildren<QLabel*>(QStringLiteral("appointmentTitle"))) {
    if (title->isVisibleTo(&window())) rows << title->text();
  }
  EXPECT_EQ(rows.size(), 8);
  EXPECT_EQ(rows.front(), QStringLiteral("Property Inspection"));
  screenshot(QStringLiteral("schedule_list"));
}
