/*
 * Checks the figures behind the analytics charts as plain values, then the analytics screen in a
 * running shell. The chart tests pass JSON replies straight to the helper functions and compare
 * bar heights, rounded shares, kite corners and formatted texts, so they need no window. The
 * screen test signs in, opens the route, picks a tab, leaves and comes back, looking widgets up by
 * object name. It waits for the content before reading it, because the page fills in after the
 * route has changed.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "kestrova/screens/analytics/analytics_charts.h"
#include "kestrova/screens/analytics/analytics_screen.h"
#include "tests/kestrova/shell/shell_test_support.h"

using namespace kestrova;
using namespace kestrova::analytics;
using brenk::Json;

TEST(AnalyticsCharts, MonthlyTrendBarHeights) {
  struct Case {
    Json reply;
    // No value means that no chart is expected, which differs from a list of zero heights.
    std::optional<std::vector<double>> heights;
  };
  // Heights scale against the largest month, which gets 250: with 4 and 8 the first bar is 4 / 8 *
  // 250 = 125. When both months are 0 the heights are 0, with no division by the zero maximum
  // showing through. A negative count is drawn as 0 and doesn't disturb the scale. An empty or
  // absent list gives no bars.
  const Case cases[] = {
      {Json{{"monthlyTrend", Json::array({Json{{"month", "Jan"}, {"assessments", 4}}, Json{{"month", "Feb"}, {"assessments", 8}}})}},
       std::vector<double>{125, 250}},
      {Json{{"monthlyTrend", Json::array({Json{{"month", "Jan"}, {"assessments", 0}}, Json{{"month", "Feb"}, {"assessments", 0}}})}},
       std::vector<double>{0, 0}},
      {Json{{"monthlyTrend", Json::array({Json{{"month", "Jan"}, {"assessments", -3}}, Json{{"month", "Feb"}, {"assessments", 2}}})}},
       std::vector<double>{0, 250}},
      {Json{{"monthlyTrend", Json::array()}}, std::nullopt},
      {Json::object(), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto bars = monthlyTrendBars(c.reply);
    ASSERT_EQ(bars.has_value(), c.heights.has_value()) << c.reply.dump();
    if (!bars) continue;
    ASSERT_EQ(size_t(bars->size()), c.heights->size());
    for (size_t i = 0; i < c.heights->size(); ++i) EXPECT_DOUBLE_EQ((*bars)[int(i)].height, (*c.heights)[i]) << c.reply.dump();
  }
  const auto labelled = monthlyTrendBars(cases[0].reply);
  EXPECT_EQ((*labelled)[1].label, QStringLiteral("Feb"));
}

TEST(AnalyticsCharts, KitesOfATwoSegmentDistribution) {
  // The shares are rounded one by one, so 62.5 and 37.5 become 63 and 38, which add up to 101.
  const auto segments = distributionSegments(Json{{"damageDistribution", {{"IMPACT", 62.5}, {"NEW_KIND", 37.5}}}});
  ASSERT_TRUE(segments);
  ASSERT_EQ(segments->size(), 2);
  EXPECT_EQ((*segments)[0].percentage, 63);  // halves away from zero
  EXPECT_EQ((*segments)[1].percentage, 38);
  EXPECT_EQ((*segments)[0].colorIndex, 5);
  EXPECT_EQ((*segments)[1].colorIndex, 6);  // a name outside the table
  const QList<Kite> kites = diamondKites(*segments, 250, 250);
  ASSERT_EQ(kites.size(), 2);
  // The start angle and the 3.14159 below are deliberately short forms of pi. A more exact pi
  // would move the corners by far more than the 1e-9 allowed here.
  double theta = -1.570795;
  const QPointF c(125, 125);
  for (int i = 0; i < 2; ++i) {
    const double s = (*segments)[i].percentage / 100.0 * 2 * 3.14159;
    // Corner order is the centre, the start edge at radius 92, the tip at radius 138 halfway
    // through the sweep, and the end edge at radius 92.
    const QPointF expected[4] = {c, c + 92 * QPointF(std::cos(theta), std::sin(theta)),
                                 c + 138 * QPointF(std::cos(theta + s / 2), std::sin(theta + s / 2)),
                                 c + 92 * QPointF(std::cos(theta + s), std::sin(theta + s))};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(kites[i][k].x(), expected[k].x(), 1e-9) << i << "/" << k;
      EXPECT_NEAR(kites[i][k].y(), expected[k].y(), 1e-9) << i << "/" << k;
    }
    theta += s;
  }
  // The first kite starts straight up from the centre.
  EXPECT_NEAR(kites[0][1].x(), 125, 1e-3);
  EXPECT_NEAR(kites[0][1].y(), 125 - 92, 1e-3);
  EXPECT_DOUBLE_EQ(legendFill(140), 1.0);
  EXPECT_DOUBLE_EQ(legendFill(-5), 0.0);
}

TEST(AnalyticsCharts, NullDistributionAndMissingFigures) {
  const Json reply{{"damageDistribution", nullptr}, {"totalAssessments", 42}, {"avgProcessingTime", "2.5"}};
  EXPECT_FALSE(distributionSegments(reply));
  // An empty object is a known distribution without segments, whereas null above means there is
  // none.
  EXPECT_TRUE(distributionSegments(Json{{"damageDistribution", Json::object()}})->isEmpty());
  EXPECT_EQ(keyFigureText(reply, "totalAssessments"), QStringLiteral("42"));
  EXPECT_EQ(keyFigureText(reply, "avgProcessingTime", QStringLiteral(" days")), QStringLiteral("2.5 days"));
  EXPECT_EQ(keyFigureText(reply, "inspectorEfficiency", QStringLiteral("%")), QStringLiteral("—"));
  EXPECT_TRUE(changeText(reply, "inspectorEfficiencyChange").isEmpty());
}

namespace {

class AnalyticsScreenTest : public testsupport::ShellTest {
 protected:
  template <typename T = QWidget>
  T* shown(const QString& name) {
    // Several widgets may carry the same name, so hidden ones are passed over and null means that
    // none is shown.
    for (T* w : window().findChildren<T*>(name)) {
      if (w->isVisibleTo(&window())) return w;
    }
    return nullptr;
  }
};

}  // namespace

TEST_F(AnalyticsScreenTest, KeepsTheSelectedTabWhenLeftAndReopened) {
  signInToDashboard();
  router().go(QStringLiteral("/analytics"));
  settle();
  auto* screen = qobject_cast<AnalyticsScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(screen);
  ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("analyticsTabs")) != nullptr; }));
  settle();
  EXPECT_TRUE(shown(QStringLiteral("analyticsOverview")));
  screenshot(QStringLiteral("analytics_overview"));
  shown<QPushButton>(QStringLiteral("analyticsTab4"))->click();
  settle();
  EXPECT_EQ(screen->shownTab(), 4);
  screenshot(QStringLiteral("analytics_compliance"));
  router().go(QStringLiteral("/dashboard"));
  settle();
  router().go(QStringLiteral("/analytics"));
  settle();
  // The current page is fetched again, since the earlier pointer may belong to a page that was
  // closed on leaving.
  auto* again = qobject_cast<AnalyticsScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(again);
  ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("analyticsTableHeading")) != nullptr; }));
  EXPECT_EQ(again->shownTab(), 4);
  EXPECT_EQ(shown<QLabel>(QStringLiteral("analyticsTableHeading"))->text(), QStringLiteral("Compliance Breakdown by Category"));
}
