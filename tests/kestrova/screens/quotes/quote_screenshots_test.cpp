#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/quotes/customer_quote_detail_screen.h"
#include "kestrova/screens/assessments/quotes/quote_comparison_view.h"
#include "kestrova/screens/assessments/quotes/quote_request_detail_screen.h"
#include "tests/kestrova/screens/quotes/quote_screen_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

namespace {

using namespace kestrova;

// The quote screens over the demo tender's quotes as a user sees them, 700 and 1200 px wide,
// light and dark; with KESTROVA_SCREENSHOT_DIR set the pictures are written there.
class QuoteScreenshotsTest : public testsupport::QuoteScreenTest, public ::testing::WithParamInterface<brenk::Brightness> {
 protected:
  void SetUp() override {
    QuoteScreenTest::SetUp();
    // Applied before a screen exists, so the widgets are built with the theme under test.
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, GetParam(), brenk::AppStyle::material));
    standin::seedDemoData(standin());
    // Ann works on the demo tender with the demo account.
    const auto ann = standin().store().get("users", "u-ann");
    ASSERT_TRUE(ann);
    const standin::Json role =
        standin::routes::newRole(*ann, "EDITOR", "ASSESSMENT", "assessment", standin::Json{{"id", "demo-tender"}});
    standin().store().put("assessment-user-roles", role["id"].get<std::string>(), role);
  }
  void TearDown() override {
    // The theme manager is shared by the process, so a dark run would otherwise colour the tests
    // after it.
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    QuoteScreenTest::TearDown();
  }
  QString name(const QString& what, int width) const {
    // Gives names such as quote_request_cards_700_dark, so no run overwrites the picture of
    // another.
    return QStringLiteral("%1_%2_%3").arg(what).arg(width).arg(GetParam() == brenk::Brightness::dark ? "dark" : "light");
  }
  // The picture's pixels are not all the page's background.
  static bool drawsContent(const QImage& picture) {
    // Takes a pixel near the bottom right corner as the background and compares every seventh
    // pixel both ways. A 700 × 1400 picture has 100 × 200 = 20,000 samples, so more than 200
    // differing ones means just over one percent.
    const QColor background = picture.pixelColor(picture.width() - 2, picture.height() - 2);
    int other = 0;
    for (int y = 0; y < picture.height(); y += 7) {
      for (int x = 0; x < picture.width(); x += 7) other += picture.pixelColor(x, y) != background;
    }
    return other > 200;
  }
};

TEST_P(QuoteScreenshotsTest, TheQuoteRequestScreenByContractorAndSideBySide) {
  for (const int width : {700, 1200}) {
    QuoteRequestDetailScreen screen(
        container(),
        {QStringLiteral("demo-tender"), QStringLiteral("demo-quote-request"), brenk::Assessment(QStringLiteral("demo-tender")),
         std::nullopt},
        recordingNavigation());
    screen.resize(width, 1400);
    screen.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.request() != nullptr; }, std::chrono::seconds(10)));
    testsupport::processEventsFor(std::chrono::milliseconds(100));
    auto* scroll = screen.findChild<QScrollArea*>(QStringLiteral("quoteRequestScroll"));
    // Half way down, so the picture shows what lies below the header.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    EXPECT_TRUE(drawsContent(widgettest::grab(screen, name(QStringLiteral("quote_request_cards"), width))));
    screen.setContractorView(ContractorView::sideBySide);
    testsupport::processEventsFor(std::chrono::milliseconds(100));
    ASSERT_TRUE(screen.comparisonView());
    // Needed because the comparison may lie outside the part scrolled into view above.
    scroll->ensureWidgetVisible(screen.comparisonView(), 0, 0);
    testsupport::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(drawsContent(widgettest::grab(screen, name(QStringLiteral("quote_request_side_by_side"), width))));
  }
}

TEST_P(QuoteScreenshotsTest, TheCustomerQuoteScreenSentAndAccepted) {
  for (const char* id : {"demo-customer-quote-sent", "demo-customer-quote-accepted", "demo-customer-quote-declined"}) {
    for (const int width : {700, 1200}) {
      CustomerQuoteDetailScreen screen(container(), {QStringLiteral("demo-tender"), QString::fromLatin1(id), std::nullopt},
                                       recordingNavigation());
      screen.resize(width, 1100);
      screen.show();
      // An accepted quote also has to wait for its linked project. For a sent or declined one the
      // second half is true as soon as the quote is there.
      ASSERT_TRUE(testsupport::waitUntil([&] { return (screen.quote() && !screen.linkedProject().loading) ||
                                                      (screen.quote() && screen.quote()->status !=
                                                                             brenk::CustomerQuoteStatus::accepted); },
                                         std::chrono::seconds(10)));
      testsupport::processEventsFor(std::chrono::milliseconds(100));
      // Cuts off the five characters of "demo-", leaving for example customer-quote-sent.
      EXPECT_TRUE(drawsContent(widgettest::grab(screen, name(QString::fromLatin1(id).mid(5), width))));
    }
  }
}

// Runs each test above once per brightness, four cases in all.
INSTANTIATE_TEST_SUITE_P(Brightness, QuoteScreenshotsTest,
                         ::testing::Values(brenk::Brightness::light, brenk::Brightness::dark));

}  // namespace
