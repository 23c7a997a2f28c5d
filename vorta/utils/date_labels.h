#pragma once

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

}  // namespace vorta
