/*
 * Turns an assessment's fields into what a card shows: its display name, date text, type pill,
 * status pill and the route it opens. The functions are free and keep no state, so each result
 * follows from the arguments alone. Colours come from the theme passed in, so a caller that keeps
 * a returned colour holds the one of that theme and has to ask again after a switch.
 */
#include "kestrova/screens/dashboard/assessment_card_rules.h"

#include "brenk_common/models/event.h"
#include "brenk_common/models/enums/assessment_type.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

QString assessmentDisplayName(const brenk::Assessment& assessment) {
  // A name that is present but empty is returned as it is; just an absent one falls through to the
  // event.
  if (assessment.name) return *assessment.name;
  if (assessment.event && assessment.event->name) return *assessment.event->name;
  return QStringLiteral("Unnamed Assessment");
}

QString cardDateText(const brenk::DateTime& when, const brenk::DateTime& now) {
  // Counts elapsed periods of 24 hours, not calendar days: 23:00 seen at 08:00 the next morning is
  // 9 hours, so 0 days and "Today". The division drops the fraction towards zero, so a time less
  // than a day ahead also gives "Today"; one further ahead gives a negative count and falls
  // through to the written date.
  const qint64 micros = now.microsecondsSinceEpoch() - when.microsecondsSinceEpoch();
  const qint64 days = micros / (qint64(86400) * 1000 * 1000);
  if (days == 0) return QStringLiteral("Today");
  if (days == 1) return QStringLiteral("Yesterday");
  if (days > 1 && days < 7) return QStringLiteral("%1d ago").arg(days);
  const QDate date = when.isUtc() ? when.toQDateTime().toUTC().date() : when.toQDateTime().toLocalTime().date();
  return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString typePillLabel(brenk::AssessmentType type) {
  using T = brenk::AssessmentType;
  switch (type) {
    case T::basicAssessment: return QStringLiteral("Basic");
    case T::damageAssessment: return QStringLiteral("Damage");
    case T::generalWorkAssessment: return QStringLiteral("General");
    case T::tenderAssessment: return QStringLiteral("Tender");
    case T::projectManagement: return QStringLiteral("Project");
  }
  // Reached for a value that is none of the enumerators above. The switch has no default label, so
  // a compiler's switch warning can point out a new enumerator here and in typeColor.
  return QStringLiteral("Damage");
}

QColor typeColor(brenk::AssessmentType type, const brenk::ThemeData& theme) {
  const brenk::AppSemanticColors colors = brenk::semanticColors(theme);
  using T = brenk::AssessmentType;
  switch (type) {
    case T::basicAssessment:
    case T::generalWorkAssessment: return colors.categoryGeneral;
    case T::damageAssessment: return colors.categoryDamage;
    case T::tenderAssessment: return colors.categoryTender;
    case T::projectManagement: return colors.categoryProject;
  }
  return colors.categoryDamage;
}

StatusPillLook statusPillLook(const std::optional<brenk::ProcessingStatus>& status, const brenk::ThemeData& theme) {
  const brenk::AppSemanticColors colors = brenk::semanticColors(theme);
  const QColor muted = theme.colorScheme.onSurfaceVariant;
  // This violet does not come from the theme, so the lighter shade for dark themes is picked here.
  const QColor processing = theme.brightness == brenk::Brightness::dark ? QColor(0xFFA78BFA) : QColor(0xFF8B5CF6);
  using S = brenk::ProcessingStatus;
  if (!status) return {QStringLiteral("Not Started"), muted, PageGlyph::hourglass};
  switch (*status) {
    case S::succeeded:
    case S::itemExisted: return {QStringLiteral("Completed"), colors.success, PageGlyph::checkCircle};
    case S::queued:
    case S::inPreProcessing:
    case S::inProgress:
    case S::indexing:
    case S::summarizing:
    case S::preprocessed: return {QStringLiteral("Processing"), processing, PageGlyph::schedule};
    case S::errored: return {QStringLiteral("Failed"), theme.colorScheme.error, PageGlyph::error};
    case S::published: return {QStringLiteral("Published"), colors.info, PageGlyph::publish};
    case S::submitted: return {QStringLiteral("Submitted"), colors.info, PageGlyph::send};
    case S::approved: return {QStringLiteral("Approved"), colors.success, PageGlyph::checkCircle};
    case S::underReview: return {QStringLiteral("Under Review"), colors.warning, PageGlyph::rateReview};
    case S::rejected: return {QStringLiteral("Rejected"), theme.colorScheme.error, PageGlyph::cancel};
    case S::cancelled: return {QStringLiteral("Cancelled"), muted, PageGlyph::block};
    case S::expired: return {QStringLiteral("Expired"), muted, PageGlyph::schedule};
    case S::archived: return {QStringLiteral("Archived"), muted, PageGlyph::archive};
    case S::draft: return {QStringLiteral("Draft"), muted, PageGlyph::drafts};
    // Statuses not named above look the same as an absent status.
    default: break;
  }
  return {QStringLiteral("Not Started"), muted, PageGlyph::hourglass};
}

QString assessmentPath(const brenk::Assessment& assessment) {
  if (assessment.category && *assessment.category == QLatin1String("TENDERASSESSMENT")) {
    return QStringLiteral("/assessments/tender/") + assessment.id;
  }
  return QStringLiteral("/assessments/") + assessment.id;
}

}  // namespace kestrova
