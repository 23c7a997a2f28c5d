#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "brenk_common/utils/date_time.h"

namespace vorta {

// The day labels of the task timeline, with fixed English names.

// "Today", "Tomorrow", "Yesterday", else the day's weekday name ("Monday" to "Sunday"). Days are
// counted on the calendar, so a day whose midnight is 23 or 25 hours away (a clock change) is
// still one day away.
QString formatGroupPrimary(const QDate& day, const QDate& today);
// "Mar 5, 2026"
QString formatGroupSecondary(const QDate& day);
// "Mar 5"
QString shortDate(const QDate& day);
// "1 task", "3 tasks"
QString taskCountLabel(int count);
// A task's dates by local day: none without dates; one date when only one is set or both fall
// on the same day; else "Mar 5 → Mar 9".
std::optional<QString> formatDateRange(const std::optional<brenk::DateTime>& start,
                                       const std::optional<brenk::DateTime>& due);

}  // namespace vorta
