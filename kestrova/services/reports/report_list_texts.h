#pragma once

#include <QString>
#include <optional>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/report.h"
#include "brenk_common/utils/date_time.h"

namespace kestrova {

// The texts of a report in the assessment's list of reports.

// The first line with text: each line trimmed, a leading "# " … "###### " marker removed and a
// line wholly in "**" unwrapped; none for an absent or blank text.
std::optional<QString> firstReportContentLine(const std::optional<QString>& text);
// The first content line of overview, rendered Markdown, report content, details and
// conclusion, in that order; "Assessment report" when none has one.
QString reportListTitle(const brenk::Report& report);
// Whole days since the update: "today", "yesterday", "3d ago", from 7 days "7/3/2025" (day,
// month, year without leading zeros, as the service wrote the time).
QString reportUpdatedText(const brenk::DateTime& updatedAt, const brenk::DateTime& now);

// How a report's status reads in its pill and which colour it takes.
enum class ReportStatusTone { green, violet, blue, error, muted };
struct ReportStatusLook {
  QString label;
  ReportStatusTone tone;
};
ReportStatusLook reportStatusLook(const std::optional<brenk::ProcessingStatus>& status);

}  // namespace kestrova
