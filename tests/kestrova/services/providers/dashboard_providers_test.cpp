/*
 * Checks the holders behind the dashboard: the monthly counts, the damage distribution, the
 * analytics map and the holder that merges all three. The cases that ask the service sign in
 * first, set up its records or its replies, and then read a holder, through run() when a value is
 * needed and through settled() when an error is possible as well. Data has to be in place before
 * the first read, because a loaded holder goes on giving the same result until it is invalidated
 * or dropped. nextTurn() lets unwatched holders go, which separates the kept ones from those that
 * load again.
 */
#include <gtest/gtest.h>

#include "holder_test_support.h"
#include "kestrova/services/providers/dashboard_providers.h"

namespace {

using brenk::Json;
using testsupport::nextTurn;

class DashboardProvidersTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount(kAnn, "u-ann");
  }
  // Status and body are captured by value, since the handler runs when a request arrives, after
  // this call has returned. An empty body sets no content at all, so a 200 can be sent that
  // carries nothing to parse.
  void answer(const std::string& path, int status, std::string body) {
    standin().overrideRoute("GET", path, [status, body](const standin::Request&, standin::Response& res,
                                                        const standin::Params&) {
      res.status = status;
      if (!body.empty()) res.set_content(body, "application/json");
    });
  }
};

TEST(DashboardStatsTest, ReadsCountsStrictly) {
  // A fractional count is cut, not rounded (7.9 gives 7), and an absent key reads as 0. A number
  // written as text is refused with a TypeError instead of being converted.
  const auto stats = kestrova::DashboardStats::fromJson(Json::parse(R"({"assessmentsThisMonth": 3, "aiCallsLastMonth": 7.9})"));
  EXPECT_EQ(stats.assessmentsThisMonth, 3);
  EXPECT_EQ(stats.aiCallsLastMonth, 7);
  EXPECT_EQ(stats.lineItemsThisMonth, 0);
  EXPECT_EQ(stats.filesImagesLastMonth, 0);
  EXPECT_THROW(kestrova::DashboardStats::fromJson(Json::parse(R"({"assessmentsThisMonth": "3"})")), brenk::TypeError);
}

TEST_F(DashboardProvidersTest, StatsComeFromTheServiceAndStayCached) {
  // The date is taken at run time so that a1 and l1 always fall in the current month. The 2001
  // record lies outside it, which is why two stored assessments give a count of 1.
  const std::string now = brenk::DateTime::now().toUtc().toIso8601().toStdString();
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"createdAt", now}});
  standin().store().put("assessments", "a2", Json{{"id", "a2"}, {"createdAt", "2001-01-01T00:00:00Z"}});
  standin().store().put("line-items", "l1", Json{{"id", "l1"}, {"createdAt", now}});
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  const auto stats = run(holders.future(kestrova::dashboardStatsProvider));
  EXPECT_EQ(stats.assessmentsThisMonth, 1);
  EXPECT_EQ(stats.lineItemsThisMonth, 1);
  // Nobody subscribes here, so a holder that is dropped when unwatched would be gone after this
  // turn and the next read would send a second request.
  nextTurn();
  run(holders.future(kestrova::dashboardStatsProvider));
  EXPECT_EQ(sent("GET", "/go-api/dashboard/stats"), 1u);  // kept for the run
  holders.invalidate(kestrova::dashboardStatsProvider);
  run(holders.future(kestrova::dashboardStatsProvider));
  EXPECT_EQ(sent("GET", "/go-api/dashboard/stats"), 2u);
}

TEST_F(DashboardProvidersTest, FailuresAreErrorsWithTheirTexts) {
  signIn(kAnn);
  // The status is a success but there is no map to read, so the failure comes from reading the
  // reply and its text names a TypeError.
  answer("/go-api/dashboard/stats", 200, "");
  answer("/go-api/dashboard/damage-type-distribution", 200, "");
  const auto stats = settled(kestrova::dashboardStatsProvider);
  ASSERT_TRUE(stats.hasError());
  EXPECT_TRUE(stats.errorText().startsWith(QStringLiteral("Exception: Failed to load dashboard stats: TypeError")))
      << stats.errorText().toStdString();
  // A distribution that could not be loaded is an error, never a made-up figure.
  const auto distribution = settled(kestrova::damageTypeDistributionProvider);
  ASSERT_TRUE(distribution.hasError());
  EXPECT_TRUE(distribution.errorText().startsWith(QStringLiteral("Exception: Failed to load damage type distribution: ")));
  // The merged holder wraps the error of its source, so the two prefixes are nested. Both sources
  // fail here, and the text carries the one from the counts.
  const auto combined = settled(kestrova::enhancedAnalyticsProvider);
  ASSERT_TRUE(combined.hasError());
  EXPECT_TRUE(combined.errorText().startsWith(
      QStringLiteral("Exception: Failed to load enhanced analytics: Exception: Failed to load dashboard stats: ")))
      << combined.errorText().toStdString();
}

TEST_F(DashboardProvidersTest, EnhancedAnalyticsMergesTheThreeSources) {
  signIn(kAnn);
  // The analytics reply has a damageDistribution of its own, which the separately loaded
  // distribution must replace. The key x shows that unrelated entries survive the merge.
  answer("/go-api/dashboard/analytics", 200, R"({"damageDistribution": 1, "x": 2})");
  answer("/go-api/dashboard/damage-type-distribution", 200, R"({"distribution": {"Water": 60.0, "Fire": 40.0}})");
  answer("/go-api/dashboard/stats", 200, R"({"assessmentsThisMonth": 3, "aiCallsLastMonth": 7.9})");
  const auto value = settled(kestrova::enhancedAnalyticsProvider);
  ASSERT_FALSE(value.hasError()) << value.errorText().toStdString();
  const Json& combined = *value.valueOrNull();
  // Keys are collected in iteration order, so the comparison also fixes their places: the
  // analytics keys first, the replaced one staying where it was, then the eight counts.
  std::vector<std::string> keys;
  for (auto it = combined.begin(); it != combined.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"damageDistribution", "x", "assessmentsThisMonth", "assessmentsLastMonth",
                                            "lineItemsThisMonth", "lineItemsLastMonth", "filesImagesThisMonth",
                                            "filesImagesLastMonth", "aiCallsThisMonth", "aiCallsLastMonth"}));
  EXPECT_EQ(combined["damageDistribution"].dump(), R"({"Water":60.0,"Fire":40.0})");
  EXPECT_EQ(combined["aiCallsLastMonth"], 7);
  EXPECT_EQ(combined["x"], 2);
}

TEST_F(DashboardProvidersTest, EnhancedAnalyticsShowsNoDistributionWhenItFailed) {
  signIn(kAnn);
  answer("/go-api/dashboard/analytics", 200, R"({"x": 2})");
  // A refused distribution leaves a null under its key and the rest stays usable, whereas failed
  // counts make the whole combination an error.
  answer("/go-api/dashboard/damage-type-distribution", 403, R"({"message": "no"})");
  const auto value = settled(kestrova::enhancedAnalyticsProvider);
  ASSERT_FALSE(value.hasError()) << value.errorText().toStdString();
  EXPECT_TRUE((*value.valueOrNull())["damageDistribution"].is_null());
  nextTurn();  // the combination and its sources are dropped
  // Without the drop, the 200 reply loaded above would still be held and this 400 would not be
  // asked for.
  answer("/go-api/dashboard/analytics", 400, R"({"message": "bad"})");
  const auto analytics = settled(kestrova::analyticsDataProvider);
  EXPECT_TRUE(analytics.errorText().startsWith(QStringLiteral("Exception: Failed to load analytics data: ValidationError")))
      << analytics.errorText().toStdString()
      << analytics.errorText().toStdString();
}

TEST(AssessmentsViewModeTest, StartsAsGridAndKeepsTheChoiceForTheRun) {
  brenk::ProviderContainer holders;
  EXPECT_EQ(holders.read(kestrova::assessmentsViewModeProvider), kestrova::AssessmentsViewMode::grid);
  holders.set(kestrova::assessmentsViewModeProvider, kestrova::AssessmentsViewMode::list);
  // The choice has no subscriber, so reading list after this turn shows that the holder is not
  // dropped when unwatched.
  nextTurn();
  EXPECT_EQ(holders.read(kestrova::assessmentsViewModeProvider), kestrova::AssessmentsViewMode::list);
}

}  // namespace
