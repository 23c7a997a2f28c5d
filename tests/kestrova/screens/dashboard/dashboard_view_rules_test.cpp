/*
 * Pins down the pure rules behind the dashboard: paging, card layout, status, type and search
 * filters, and the monthly counters. Inputs are built in memory, so no widget or data source is
 * involved. One helper builds assessments for the paging and filter tests, and another flattens
 * pagination entries into a string so a whole page bar compares in one assertion. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "kestrova/screens/dashboard/dashboard_view_rules.h"

using namespace kestrova;
using namespace kestrova::dashboard;

namespace {

// Name, category and status stay optional, so passing {} or std::nullopt leaves a field absent
// rather than empty, a difference the filter tests rely on.
std::shared_ptr<brenk::Assessment> rulesAssessment(const char* id, std::optional<QString> name, std::optional<QString> category,
                                                   std::optional<brenk::ProcessingStatus> status) {
  auto a = std::make_shared<brenk::Assessment>(QString::fromLatin1(id));
  a->name = std::move(name);
  a->category = std::move(category);
  a->status = status;
  return a;
}

QString pageNumberText(const std::vector<PageNumberEntry>& entries) {
  QStringList out;
  // Gap entries are tested first and print as dots, so their page value is never read.
  for (const auto& e : entries) out << (e.isGap() ? QStringLiteral("...") : QString::number(e.page));
  return out.join(QLatin1Char(' '));
}

}  // namespace

TEST(DashboardViewRules, PageNumbers) {
  struct Case {
    int current, total;
    const char* expected;
  };
  // The window spans five pages around the current one and shifts inward at either end. For 5 of
  // 10 it is 3 to 7; pages 1 and 10 are added outside it, and dots stand for 2 and for 8 to 9. For
  // 10 of 10 it becomes 6 to 10.
  const Case cases[] = {
      {1, 1, "1"},
      {3, 5, "1 2 3 4 5"},
      {4, 7, "1 2 3 4 5 6 7"},  // start 2 gives no leading gap, end 6 = t − 1 no trailing one
      {5, 10, "1 ... 3 4 5 6 7 ... 10"},
      {1, 10, "1 2 3 4 5 ... 10"},
      {10, 10, "1 ... 6 7 8 9 10"},
      {3, 10, "1 2 3 4 5 ... 10"},
      {8, 10, "1 ... 6 7 8 9 10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pageNumberText(pageNumbers(c.current, c.total)).toStdString(), c.expected) << c.current << "/" << c.total;
  }
}

TEST(DashboardViewRules, PagesAndGrid) {
  EXPECT_EQ(totalPages(0), 1);
  EXPECT_EQ(totalPages(50), 1);
  EXPECT_EQ(totalPages(51), 2);
  // 80 items fill two pages of 50, so a request for page 4 falls back to 2, and page 0 rises to 1.
  EXPECT_EQ(shownPage(4, 80), 2);
  EXPECT_EQ(shownPage(0, 80), 1);
  QList<std::shared_ptr<brenk::Assessment>> many;
  for (int i = 0; i < 51; ++i) many << rulesAssessment("x", {}, {}, {});
  EXPECT_EQ(pageItems(many, 1).size(), 50);
  EXPECT_EQ(pageItems(many, 2).size(), 1);
  // A page past the end yields an empty list instead of the last page.
  EXPECT_TRUE(pageItems(many, 3).isEmpty());

  EXPECT_EQ(cardGrid(699).columns, 1);
  EXPECT_EQ(cardGrid(700).columns, 2);
  // Two cards of 342 take 684 of the 700, leaving 16 for spacing.
  EXPECT_DOUBLE_EQ(cardGrid(700).cardWidth, 342);
  EXPECT_EQ(cardGrid(1360).columns, 4);
  EXPECT_EQ(cardGrid(5000).columns, 6);
}

TEST(DashboardViewRules, StatusGroupsAndSearch) {
  using S = brenk::ProcessingStatus;
  // A record without a status counts as not started.
  EXPECT_TRUE(statusGroupAdmits(StatusFilterGroup::notStarted, std::nullopt));
  // The "all" group still leaves archived records out; they appear only when their own group is
  // chosen.
  EXPECT_FALSE(statusGroupAdmits(StatusFilterGroup::all, S::archived));
  EXPECT_TRUE(statusGroupAdmits(StatusFilterGroup::archived, S::archived));
  EXPECT_TRUE(statusGroupAdmits(StatusFilterGroup::all, S::underReview));
  // No specific group claims underReview, so such records show up under "all" alone.
  for (auto group : {StatusFilterGroup::notStarted, StatusFilterGroup::processing, StatusFilterGroup::completed,
                     StatusFilterGroup::failed, StatusFilterGroup::archived}) {
    EXPECT_FALSE(statusGroupAdmits(group, S::underReview)) << statusGroupLabel(group).toStdString();
  }
  EXPECT_TRUE(statusGroupAdmits(StatusFilterGroup::completed, S::published));
  EXPECT_TRUE(statusGroupAdmits(StatusFilterGroup::processing, S::preprocessed));

  const auto noCategory = rulesAssessment("plain", QStringLiteral("Roof"), std::nullopt, S::draft);
  const auto spaced = rulesAssessment("id with space", std::nullopt, std::nullopt, S::draft);
  const auto tender = rulesAssessment("t-1", QStringLiteral("Quote"), QStringLiteral("tenderassessment"), S::draft);
  EXPECT_TRUE(searchAdmits(*tender, QStringLiteral("TENDER")));  // through its type label
  EXPECT_TRUE(typeFilterAdmits(QStringLiteral("tender"), tender->category));
  EXPECT_FALSE(typeFilterAdmits(QStringLiteral("damage"), noCategory->category));
  // A single space matches every type label, but not a record without category, unless its
  // display name ("Unnamed Assessment") or id holds one.
  EXPECT_TRUE(searchAdmits(*tender, QStringLiteral(" ")));
  EXPECT_FALSE(searchAdmits(*noCategory, QStringLiteral(" ")));
  EXPECT_TRUE(searchAdmits(*spaced, QStringLiteral(" ")));
  // Neither the name "Roof" nor the id "plain" contains this text, so the match comes from what
  // stands in for the missing category.
  EXPECT_TRUE(searchAdmits(*noCategory, QStringLiteral("unknown")));
  EXPECT_EQ(activeFilterCount(QStringLiteral("all"), StatusFilterGroup::all), 0);
  EXPECT_EQ(activeFilterCount(QStringLiteral("damage"), StatusFilterGroup::failed), 2);
}

TEST(DashboardViewRules, CountersFromStats) {
  struct Case {
    qint64 now, before;
    const char* text;
    bool up;
  };
  // The trend is a plain difference, 3 - 5 = -2, so a previous month of zero needs no special
  // case. No change counts as up and keeps its plus sign.
  const Case cases[] = {{3, 5, "-2 from last month", false}, {5, 5, "+0 from last month", true},
                        {7, 0, "+7 from last month", true}, {0, 0, "+0 from last month", true}};
  for (const Case& c : cases) {
    DashboardStats stats;
    stats.lineItemsThisMonth = c.now;
    stats.lineItemsLastMonth = c.before;
    const auto counters = statsCounters(stats);
    // ASSERT ends the test on a wrong size, before the indexing below could run out of range.
    ASSERT_EQ(counters.size(), 4);
    EXPECT_EQ(counters[1].title, QStringLiteral("Line Items"));
    EXPECT_EQ(counters[1].value, QString::number(c.now));
    EXPECT_EQ(counters[1].trendText.toStdString(), c.text);
    EXPECT_EQ(counters[1].trendIsUp, c.up);
  }
  const auto titles = statsCounters({});
  EXPECT_EQ(titles[0].title, QStringLiteral("Assessments"));
  EXPECT_EQ(titles[2].title, QStringLiteral("Files & Images"));
  EXPECT_EQ(titles[3].title, QStringLiteral("AI Calls"));
  EXPECT_EQ(titles[3].accent, QColor::fromRgba(0xFFF59E0B));
}
