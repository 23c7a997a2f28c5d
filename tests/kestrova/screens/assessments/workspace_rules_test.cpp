/*
 * Checks the small text and number rules behind the assessment workspace by calling them directly,
 * with no window and no service. Fixed inputs go in, including the current time, so results don't
 * depend on when the tests run. Line items and the user are parsed from JSON before the totals are
 * computed from them. Several tests walk a table of rows, and each row pins one side of a limit or
 * one fallback.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user.h"
#include "kestrova/screens/assessments/handlers/readable_error_message.h"
#include "kestrova/screens/assessments/models/line_item_totals.h"
#include "kestrova/screens/assessments/models/prompt_history_format.h"
#include "kestrova/screens/assessments/models/report_generation_options.h"
#include "kestrova/screens/assessments/widgets/files_tab_view.h"

using namespace kestrova;

namespace {

// A JSON detail wins over the text around it, so the trailing "(status: 429)" is dropped. Without
// JSON, the words after the known prefix are shown, and a text matching neither form comes back
// unchanged.
TEST(WorkspaceReadableError, TakesTheDetailTheCauseOrTheClientMessage) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {R"(ApiException: request failed {"detail":"Quota exceeded"} (status: 429))", "Quota exceeded"},
      {R"(Exception: Failed to run assessment: {"detail":"No images"})", "No images"},
      {"Exception: Failed to run assessment: worker offline", "worker offline"},
      {"ClientException: Connection refused", "Connection refused"},
      {"Bad state: nothing to see", "Bad state: nothing to see"},
      // The cause must reach the very end of the text: a final line break is not skipped.
      {"Exception: Failed to run assessment: worker offline\n", "Exception: Failed to run assessment: worker offline\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(readableErrorMessage(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

TEST(WorkspacePromptHistory, TitlesAreCutAfterEightyCharactersAndTimesAreRelative) {
  EXPECT_EQ(promptHistoryTitle(QString(80, 'a')), QString(80, 'a'));
  // Eighty characters are kept and the dots come on top, so the 81-character title becomes 83
  // long.
  EXPECT_EQ(promptHistoryTitle(QString(81, 'a')), QString(80, 'a') + "...");
  const brenk::DateTime now = brenk::DateTime::fromParts(2025, 3, 14, 12, 0, 0);
  // Units are cut down, not rounded: 61 minutes is "1h ago", and 6 days 23 hours is still "6d
  // ago". Seven full days switch to a month-first date, so 14 March less 7 days reads 3/7/2025.
  // The -30 row puts the use 30 seconds after now, which still counts as just now.
  const struct {
    qint64 secondsAgo;
    const char* text;
  } cases[] = {{-30, "Just now"},         {59, "Just now"},         {60, "1m ago"},
               {61 * 60, "1h ago"},       {(6 * 24 + 23) * 3600, "6d ago"}, {7 * 24 * 3600, "3/7/2025"}};
  for (const auto& c : cases) {
    EXPECT_EQ(formatPromptUsedAt(now.addSeconds(-c.secondsAgo), now), QString::fromUtf8(c.text)) << c.secondsAgo;
  }
}

TEST(WorkspaceReportOptions, ThePromptNamesEachFieldAndAlwaysHidesMargin) {
  const QString margin =
      "- Margin: always hide; do not include margin values, margin percentages, markup, or margin commentary anywhere "
      "in the generated report.";
  EXPECT_EQ(ReportGenerationOptions{}.toPrompt(),
            "Generate report.\n\nLine item display options:\n- Quantity: show\n- Unit price: show\n- Total price: show\n" +
                margin);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((ReportGenerationOptions{false, false, false}.toPrompt()),
            "Generate report.\n\nLine item display options:\n- Quantity: hide\n- Unit price: hide\n- Total price: hide\n" +
                margin);
}

std::shared_ptr<brenk::LineItem> lineItem(const brenk::Json& json) {
  return std::make_shared<brenk::LineItem>(brenk::LineItem::fromJson(json));
}

TEST(WorkspaceLineItemTotals, CountsNestedItemsAndTotalsTheTopLevel) {
  const auto group = lineItem({{"id", "g"},
                               {"cost", 10.0},
                               {"childLineItems", {{{"id", "c1"}, {"cost", 4.0}}, {{"id", "c2"}, {"cost", 6.0}}}}});
  const auto withDependency = lineItem({{"id", "d"}, {"cost", 5.0}, {"dependencyLineItems", {{{"id", "x"}, {"cost", 1.0}}}}});
  // Both kinds of nesting are counted along with their parent: 1 + 2 children gives 3, and 1 + 1
  // dependency gives 2.
  EXPECT_EQ(countLineItems({group}), 3);
  EXPECT_EQ(countLineItems({withDependency}), 2);
  const LineItemTotals totals = computeLineItemTotals({group}, 0, nullptr, true, false);
  // The children's 4 + 6 must not be added to the group's own cost. A missing cost becomes -1, so
  // it can't match a total of zero by accident.
  EXPECT_DOUBLE_EQ(totals.total, group->cost().value_or(-1));
  // With no user the tax name falls back to "GST" while the rate stays absent.
  EXPECT_EQ(totals.taxName, "GST");
  EXPECT_FALSE(totals.taxRate.has_value());
}

TEST(WorkspaceLineItemTotals, TheBeforeMarginFigureAndTheBarHeight) {
  const auto priced = lineItem({{"id", "a"}, {"cost", 12.0}, {"costBeforeMargin", 9.0}});
  const auto unpriced = lineItem({{"id", "b"}, {"cost", 12.0}});
  const auto user = std::make_shared<brenk::User>(brenk::User::fromJson({{"id", "u"}, {"taxRate", 0.15}, {"taxName", "VAT"}}));
  const struct {
    std::shared_ptr<brenk::LineItem> item;
    double treeBeforeMargin;
    bool showPreMargin;
    std::optional<double> beforeMargin;
    int height;
  } cases[] = {
      {priced, 30.0, true, 30.0, 60},   // the tree's figure when positive
      {priced, 0.0, true, 9.0, 60},     // else the items' own
      {unpriced, 0.0, true, std::nullopt, 46},
      {priced, 30.0, false, std::nullopt, 46},  // the preference off
  };
  for (const auto& c : cases) {
    const LineItemTotals totals = computeLineItemTotals({c.item}, c.treeBeforeMargin, user, c.showPreMargin, true);
    // Optionals are compared, so an expected nullopt means no figure at all, not a figure of zero.
    // That figure makes the bar 14 taller, 60 against 46.
    EXPECT_EQ(totals.beforeMarginTotal, c.beforeMargin);
    EXPECT_EQ(lineItemTotalsHeight(totals), c.height);
    EXPECT_EQ(totals.taxName, "VAT");
    EXPECT_EQ(totals.taxRate, 0.15);
    EXPECT_TRUE(totals.showMarkup);
  }
}

TEST(WorkspaceDisplayLabel, CategoriesAreLabelledCaseInsensitively) {
  // An unrecognised category reads "Damage Assessment", while a missing or empty one reads
  // "Unknown", so the two fallbacks must stay apart.
  const struct {
    std::optional<QString> category;
    const char* label;
  } cases[] = {{QStringLiteral("tenderassessment"), "Tender Assessment"},
               {QStringLiteral("SOMETHING"), "Damage Assessment"},
               {QString(), "Unknown"},
               {std::nullopt, "Unknown"},
               {QStringLiteral("BASICASSESSMENT"), "Basic Assessment"}};
  for (const auto& c : cases) {
    brenk::Assessment assessment(QStringLiteral("a"));
    assessment.category = c.category;
    EXPECT_EQ(displayDamageType(assessment), c.label);
  }
}

}  // namespace
