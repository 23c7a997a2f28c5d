#pragma once

#include <QString>
#include <optional>

#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace vorta {

// What the "Task dates" editor hands back: the two dates as saved and whether each differs,
// by local calendar day, from the date the editor was opened with.
struct DateRangeEditResult {
  std::optional<brenk::DateTime> start;
  std::optional<brenk::DateTime> end;
  bool startChanged = false;
  bool endChanged = false;
  bool anyChanged() const { return startChanged || endChanged; }
};

// The "set" and "remove" maps of an issue update (both possibly empty).
struct DateRangeUpdate {
  brenk::Json set = brenk::Json::object();
  brenk::Json remove = brenk::Json::object();
  bool isEmpty() const { return set.empty() && remove.empty(); }
};

// Both none, or both on the same local calendar day (the time of day is ignored).
bool sameLocalDay(const std::optional<brenk::DateTime>& a, const std::optional<brenk::DateTime>& b);

// A changed date with a value sets "timeStart" / "timeEnd" to it in UTC ISO-8601 with
// milliseconds; a changed date without one removes the key (value true); unchanged dates are
// left out. Keys in the order "timeStart", "timeEnd".
DateRangeUpdate dateRangeUpdatePayload(const DateRangeEditResult& result);

// How a due date stands against today's local calendar day.
enum class DueState { none, overdue, today, later };
DueState dueStateOf(const std::optional<brenk::DateTime>& due, const brenk::Clock& clock = brenk::Clock::global());

// The label of a date range: "Set dates", "From Mar 5", "Due Mar 5", "Mar 5–12" within one
// month of one year, else "Mar 5 → Apr 2" (the year shown outside the current one).
QString dateRangeLabel(const std::optional<brenk::DateTime>& start, const std::optional<brenk::DateTime>& end,
                       const brenk::Clock& clock = brenk::Clock::global());

// The local midnight starting the given calendar day.
brenk::DateTime localDayStart(int year, int month, int day);

}  // namespace vorta
