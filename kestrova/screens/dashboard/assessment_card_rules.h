#pragma once

#include <QColor>
#include <QString>

#include "brenk_common/models/assessment.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/date_time.h"

namespace kestrova {

// The assessment's name, else its event's name, else "Unnamed Assessment".
QString assessmentDisplayName(const brenk::Assessment& assessment);

// "Today", "Yesterday", "<n>d ago" below a week, else "d/M/yyyy" of the time as it was read
// (a UTC time-stamp gives its UTC date).
QString cardDateText(const brenk::DateTime& when, const brenk::DateTime& now);

// The kind's short label ("Basic", "Damage", "General", "Tender", "Project") and colour.
QString typePillLabel(brenk::AssessmentType type);
QColor typeColor(brenk::AssessmentType type, const brenk::ThemeData& theme);

// The status pill: label, colour and glyph.
struct StatusPillLook {
  QString label;
  QColor color;
  char16_t glyph = 0;
};
StatusPillLook statusPillLook(const std::optional<brenk::ProcessingStatus>& status, const brenk::ThemeData& theme);

// Where a card opens its assessment: "/assessments/tender/<id>" for the category written exactly
// "TENDERASSESSMENT", else "/assessments/<id>".
QString assessmentPath(const brenk::Assessment& assessment);

}  // namespace kestrova
