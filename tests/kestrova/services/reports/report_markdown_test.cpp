/*
 * Checks the complete Markdown text built from a report: a title line, the date and assessment UID
 * lines, then a heading and text for each section that has content. The helpers supply a report
 * with an assessment and a clock fixed to a given day, and the tests compare whole strings, so a
 * changed space or blank line fails them. The date comes from the clock passed to the builder, not
 * from the report.
 */
#include "kestrova/services/reports/report_markdown.h"

#include <gtest/gtest.h>

#include "brenk_common/models/assessment.h"
#include "tests/support/fake_clock.h"

using namespace kestrova;

namespace {

// Noon local time, so the local date is the written one in any zone the tests run in.
testsupport::FakeClock reportMarkdownClock(int year, int month, int day) {
  return testsupport::FakeClock(brenk::DateTime::fromParts(year, month, day, 12, 0, 0));
}

// Gives the report an assessment of its own, because the title uses the assessment's name and the
// UID line its id. Passing no name leaves the name unset, which differs from passing a name of
// spaces.
brenk::Report reportOf(std::optional<QString> name, QString id = QStringLiteral("A1")) {
  brenk::Report report(QStringLiteral("R1"));
  report.assessment = std::make_shared<brenk::Assessment>(std::move(id));
  report.assessment->name = std::move(name);
  return report;
}

TEST(ReportMarkdown, NamedAssessmentWithTwoSections) {
  brenk::Report report = reportOf(QStringLiteral("Main Street"));
  report.overview = QStringLiteral("Text");
  // A section of spaces counts as empty: neither its heading nor its text may appear between
  // Overview and Conclusion.
  report.risks = QStringLiteral("   ");
  report.conclusion = QStringLiteral("End");
  EXPECT_EQ(buildReportMarkdown(report, reportMarkdownClock(2025, 3, 7)),
            QStringLiteral("# Main Street Report\n\n**Date:** 2025-03-07  \n**Assessment UID:** A1\n\n"
                           "## Overview\n\nText\n\n## Conclusion\n\nEnd"));
}

TEST(ReportMarkdown, TitlesUidLinesAndSectionTexts) {
  struct Case {
    const char* what;
    std::function<brenk::Report()> report;
    QString expected;
  };
  // The two spaces before the newline are a Markdown hard line break, which keeps the date and the
  // UID on separate lines when rendered.
  const QString head = QStringLiteral("**Date:** 2025-03-07  \n");
  // Without an assessment the UID label stays with nothing after it. Its trailing space survives
  // when a section follows but goes when that line ends the text. A name of spaces falls back to
  // the general title, while " Main St" keeps its space, which gives two spaces after the marker.
  const std::vector<Case> cases = {
      {"no assessment, a section follows",
       [] {
         brenk::Report r(QStringLiteral("R1"));
         r.details = QStringLiteral("D");
         return r;
       },
       "# Assessment Report\n\n" + head + "**Assessment UID:** \n\n## Details\n\nD"},
      {"no assessment and no sections: the trailing space goes",
       [] { return brenk::Report(QStringLiteral("R1")); },
       "# Assessment Report\n\n" + head + "**Assessment UID:**"},
      {"a name of spaces", [] { return reportOf(QStringLiteral("   ")); },
       "# Assessment Report\n\n" + head + "**Assessment UID:** A1"},
      {"a leading space is kept",
       [] { return reportOf(QStringLiteral(" Main St")); },
       "#  Main St Report\n\n" + head + "**Assessment UID:** A1"},
      {"all six sections in their order, blank lines around texts dropped, inner ones kept",
       [] {
         // The sections are set in the reverse of the expected order, so the output order must
         // come from the builder.
         brenk::Report r = reportOf(QStringLiteral("Lot 4"));
         r.conclusion = QStringLiteral("C");
         r.exclusions = QStringLiteral("E");
         r.recommendations = QStringLiteral("Re");
         r.risks = QStringLiteral("Ri");
         r.details = QStringLiteral("\n\n### Roof\n\n- tiles\n\n");
         r.overview = QStringLiteral("O");
         return r;
       },
       "# Lot 4 Report\n\n" + head +
           "**Assessment UID:** A1\n\n## Overview\n\nO\n\n## Details\n\n### Roof\n\n- tiles\n\n"
           "## Risks\n\nRi\n\n## Recommendations\n\nRe\n\n## Exclusions\n\nE\n\n## Conclusion\n\nC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildReportMarkdown(c.report(), reportMarkdownClock(2025, 3, 7)), c.expected) << c.what;
  }
}

TEST(ReportMarkdown, TheDateIsTheDayOfBuilding) {
  brenk::Report report = reportOf(QStringLiteral("Main Street"));
  report.overview = QStringLiteral("Text");
  const QString first = buildReportMarkdown(report, reportMarkdownClock(2025, 3, 7));
  const QString second = buildReportMarkdown(report, reportMarkdownClock(2025, 12, 1));
  // Swapping the later date for the earlier one must give the first text exactly, which shows that
  // nothing else depends on the clock.
  EXPECT_EQ(QString(second).replace(QStringLiteral("2025-12-01"), QStringLiteral("2025-03-07")), first);
  EXPECT_TRUE(second.contains(QStringLiteral("**Date:** 2025-12-01  \n")));
}

}  // namespace
