/*
 * Assembles a report as one Markdown document: a title, a date and assessment id block, then the
 * sections in a fixed order. Sections without text leave no heading behind.
 */
#include "kestrova/services/reports/report_markdown.h"

#include "brenk_common/models/assessment.h"

namespace kestrova {

namespace {

void appendReportSection(QString& out, const QString& heading, const std::optional<QString>& text) {
  const QString body = text.value_or(QString()).trimmed();
  if (body.isEmpty()) return;
  // The closing blank line separates this section from the next heading; after the last section,
  // the final trim removes it.
  out += QStringLiteral("## ") + heading + QStringLiteral("\n\n") + body + QStringLiteral("\n\n");
}

}  // namespace

QString buildReportMarkdown(const brenk::Report& report, const brenk::Clock& clock) {
  const brenk::Assessment* assessment = report.assessment.get();
  // Blank names fall back to the general title. Trimming is just for this test; the name enters
  // the title as stored.
  const bool named = assessment && assessment->name && !assessment->name->trimmed().isEmpty();
  const QString title = named ? *assessment->name + QStringLiteral(" Report") : QStringLiteral("Assessment Report");
  // Uses the local calendar date: 20:00 UTC on 6 March is already 7 March at UTC+13.
  const QString date = clock.now().toLocal().toQDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));

  QString out = QStringLiteral("# ") + title + QStringLiteral("\n\n");
  // The two spaces before the line feed are a Markdown hard break, keeping the date and the id on
  // separate lines.
  out += QStringLiteral("**Date:** ") + date + QStringLiteral("  \n");
  out += QStringLiteral("**Assessment UID:** ") + (assessment ? assessment->id : QString()) + QStringLiteral("\n\n");
  appendReportSection(out, QStringLiteral("Overview"), report.overview);
  appendReportSection(out, QStringLiteral("Details"), report.details);
  appendReportSection(out, QStringLiteral("Risks"), report.risks);
  appendReportSection(out, QStringLiteral("Recommendations"), report.recommendations);
  appendReportSection(out, QStringLiteral("Exclusions"), report.exclusions);
  appendReportSection(out, QStringLiteral("Conclusion"), report.conclusion);
  out = out.trimmed();
  return out.isEmpty() ? QStringLiteral("# Assessment Report") : out;
}

}  // namespace kestrova
