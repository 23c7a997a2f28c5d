/*
 * Works out a new due date for an issue together with the JSON change that carries it, and
 * compares two issues for the order of a day's list. Dates are reckoned at local midnight and
 * become UTC text only when written into the change.
 */
#include "vorta/utils/postpone.h"

namespace vorta {

namespace {
brenk::DateTime localDay(const brenk::DateTime& moment) {
  const QDate day = moment.toLocal().toQDateTime().date();
  return brenk::DateTime::fromParts(day.year(), day.month(), day.day());
}
// 86,400,000,000, too large for 32 bits; being 64-bit, it also widens the product with an int
// number of days.
constexpr qint64 kDayUs = 24LL * 3600 * 1000 * 1000;
}  // namespace

PostponeChange postponeBy(const std::optional<brenk::DateTime>& start, const std::optional<brenk::DateTime>& due,
                          int days, const brenk::DateTime& now) {
  const brenk::DateTime today = localDay(now);
  brenk::DateTime base = today;
  // Due today at 17:00 still counts from today's midnight; due yesterday leaves the base at today.
  if (due && !due->toLocal().isBefore(today)) base = localDay(*due);
  PostponeChange change;
  change.due = base.addMicroseconds(days * kDayUs);
  change.set = brenk::Json::object();
  change.set["timeEnd"] = change.due.toUtc().toIso8601().toStdString();
  // Start 10 March with the due date now 8 March: the start becomes 8 March. A start on the due
  // day itself stays.
  if (start && localDay(*start).isAfter(change.due)) {
    change.start = change.due;
    change.set["timeStart"] = change.due.toUtc().toIso8601().toStdString();
  }
  return change;
}

int compareTodaysTasks(const brenk::LineItem& a, const brenk::LineItem& b) {
  const int rankA = a.status == brenk::ProcessingStatus::todayActive ? 0 : 1;
  const int rankB = b.status == brenk::ProcessingStatus::todayActive ? 0 : 1;
  if (rankA != rankB) return rankA - rankB;
  // Must precede the two single checks, or two undated issues would each sort after the other.
  if (!a.timeEnd && !b.timeEnd) return 0;
  if (!a.timeEnd) return 1;
  if (!b.timeEnd) return -1;
  if (a.timeEnd->isBefore(*b.timeEnd)) return -1;
  if (b.timeEnd->isBefore(*a.timeEnd)) return 1;
  return 0;
}

}  // namespace vorta
