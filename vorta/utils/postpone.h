#pragma once

#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace vorta {

// Moving an issue's due date by a number of days.
struct PostponeChange {
  brenk::DateTime due;                   // the new due date (local midnight)
  std::optional<brenk::DateTime> start;  // the new start date, when the start moves with it
  brenk::Json set;                       // {"timeEnd": …} and, when the start moves, "timeStart" (UTC text)
};

// From today (local midnight of `now`) for an overdue or undated issue, else from the due
// date's own day; plus `days` × 24 hours. A start whose day lies after the new due date moves
// to it.
PostponeChange postponeBy(const std::optional<brenk::DateTime>& start, const std::optional<brenk::DateTime>& due,
                          int days, const brenk::DateTime& now);

// Today's Tasks' own order: TODAY_ACTIVE before every other status, then by due date, undated
// last. Negative, 0 or positive.
int compareTodaysTasks(const brenk::LineItem& a, const brenk::LineItem& b);

}  // namespace vorta
