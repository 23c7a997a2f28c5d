#pragma once

#include <QString>

#include "brenk_common/utils/date_time.h"

namespace kestrova {

// A recent prompt's row title: the text, cut to 80 characters followed by "..." when longer.
QString promptHistoryTitle(const QString& content);

// When a prompt was last used, relative to `now` in whole units: "Just now" under a minute
// (a time in the future too), "Nm ago", "Nh ago", "Nd ago" under a week, else the local date
// as month/day/year without leading zeros.
QString formatPromptUsedAt(const brenk::DateTime& usedAt, const brenk::DateTime& now);

}  // namespace kestrova
