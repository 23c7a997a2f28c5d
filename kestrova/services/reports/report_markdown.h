#pragma once

#include <QString>

#include "brenk_common/models/report.h"
#include "brenk_common/utils/clock.h"

namespace kestrova {

// The whole report as one Markdown text: "# {assessment name} Report" (or "# Assessment
// Report"), the clock's local date and the assessment's id, then a "## " section for each of
// overview, details, risks, recommendations, exclusions and conclusion that has text (trimmed;
// blank ones are left out). Lines end with "\n"; the result has no final line feed.
QString buildReportMarkdown(const brenk::Report& report, const brenk::Clock& clock = brenk::Clock::global());

}  // namespace kestrova
