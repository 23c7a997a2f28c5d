/*
 * Checks the texts shown for a report in a list: its title, its updated date, and its status label
 * and tone. Titles and dates run through tables of cases, and a failure prints the case's
 * description or its age in hours. The date test passes in a fixed current time, so its results do
 * not depend on the day it runs.
 */
#include "kestrova/services/reports/report_list_texts.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

TEST(ReportListTexts, TitleFromTheFirstTextWithAContentLine) {
  struct Case {
    const char* what;
    std::function<void(brenk::Report&)> fill;
    const char* title;
  };
  // A heading marker is removed when a space follows it, while seven markers are no heading in
  // Markdown and stay. Bold marks go when they enclose the whole line, so the date line keeps its
  // own and loses just the two spaces at its end.
  const std::vector<Case> cases = {
      {"heading marker removed", [](brenk::Report& r) { r.overview = QStringLiteral("## Scope\n\nThe roof."); },
       "Scope"},
      {"blank overview, the builder's title line",
       [](brenk::Report& r) {
         r.overview = QStringLiteral("  \n ");
         r.renderedMarkdown = QStringLiteral("# Main Street Report\n\n**Date:** 2025-03-07  \n**Assessment UID:** A1");
       },
       "Main Street Report"},
      {"a wholly bold line unwrapped", [](brenk::Report& r) { r.details = QStringLiteral("\n**Summary**\nrest"); },
       "Summary"},
      {"the date line stays whole",
       [](brenk::Report& r) { r.reportContent = QStringLiteral("**Date:** 2025-03-07  \nmore"); },
       "**Date:** 2025-03-07"},
      {"# without space is kept", [](brenk::Report& r) { r.overview = QStringLiteral("#Roof"); }, "#Roof"},
      {"seven markers are kept", [](brenk::Report& r) { r.overview = QStringLiteral("####### Deep"); },
       "####### Deep"},
      {"a bold pair with nothing inside is skipped",
       [](brenk::Report& r) { r.conclusion = QStringLiteral("****\n### End"); }, "End"},
      {"all five blank", [](brenk::Report& r) { r.overview = QStringLiteral("  "); r.conclusion = QString(); },
       "Assessment report"},
  };
  for (const Case& c : cases) {
    // A fresh report for each case keeps texts set by one case from becoming the title of the
    // next.
    brenk::Report report(QStringLiteral("R1"));
    c.fill(report);
    EXPECT_EQ(reportListTitle(report), QString::fromUtf8(c.title)) << c.what;
  }
}

TEST(ReportListTexts, UpdatedDates) {
  const brenk::DateTime now = brenk::DateTime::fromParts(2025, 3, 14, 12, 0, 0, 0, 0, true);
  struct Case {
    qint64 hoursAgo;
    const char* text;
  };
  // Age counts elapsed hours, not calendar days: 23 hours before noon on 14 March is 13:00 on the
  // 13th, yet still "today". At 168 hours the text becomes day/month/year without leading zeros,
  // so 7 March gives "7/3/2025".
  const std::vector<Case> cases = {{0, "today"}, {23, "today"},  {30, "yesterday"}, {47, "yesterday"},
                                   {48, "2d ago"}, {6 * 24, "6d ago"}, {7 * 24, "7/3/2025"}, {40 * 24, "2/2/2025"}};
  for (const Case& c : cases) {
    EXPECT_EQ(reportUpdatedText(now.addSeconds(-c.hoursAgo * 3600), now), QString::fromUtf8(c.text)) << c.hoursAgo;
  }
}

TEST(ReportListTexts, StatusLabels) {
  using P = brenk::ProcessingStatus;
  EXPECT_EQ(reportStatusLook(brenk::processingStatusFromString(QStringLiteral("PENDING"))).label,
            QStringLiteral("Processing"));
  // A report without a status reads the same as one that is not started.
  EXPECT_EQ(reportStatusLook(std::nullopt).label, QStringLiteral("Draft"));
  EXPECT_EQ(reportStatusLook(P::notStarted).label, QStringLiteral("Draft"));
  EXPECT_EQ(reportStatusLook(P::itemExisted).label, QStringLiteral("Completed"));
  EXPECT_EQ(reportStatusLook(P::underReview).label, QStringLiteral("Under Review"));
  EXPECT_EQ(reportStatusLook(P::errored).tone, ReportStatusTone::error);
  EXPECT_EQ(reportStatusLook(P::published).tone, ReportStatusTone::blue);
  EXPECT_EQ(reportStatusLook(P::archived).tone, ReportStatusTone::muted);
}

}  // namespace
