#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/date_time.h"

namespace vorta {

// The short date and time labels of the issue and ticket views, in local time with English
// month names whatever the system's language.

// "Mar 5"
QString formatMonthDay(const brenk::DateTime& moment);
// "Mar 5, 2025"
QString formatMonthDayYear(const brenk::DateTime& moment);
// "Mar 5" in the current year, "Mar 5, 2025" in any other.
QString formatShortDate(const brenk::DateTime& moment, const brenk::Clock& clock = brenk::Clock::global());
// "Updated Mar 5, 1:07 PM" (the year after the day outside the current year); "Updated unknown"
// for none.
QString formatUpdatedAt(const std::optional<brenk::DateTime>& moment,
                        const brenk::Clock& clock = brenk::Clock::global());

// The local calendar day of a moment.
QDate localDateOf(const brenk::DateTime& moment);
// "Jan" to "Dec" for 1 to 12.
QString monthAbbreviation(int month);
// "07/03/2025": the day, month and year of the moment as it was read (a UTC time shows its UTC
// date), not turned into local time.
QString formatDayMonthYear(const brenk::DateTime& moment);
// The age of a moment in whole units: "just now" under a minute (and in the future), "5m ago",
// "3h ago", "6d ago", and from 7 days on `formatDayMonthYear`.
QString formatRelativeAge(const brenk::DateTime& moment, const brenk::Clock& clock = brenk::Clock::global());

}  // namespace vorta
