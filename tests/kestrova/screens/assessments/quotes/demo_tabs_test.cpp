/*
 * Seeds one assessment with demo quotes, quote requests and reports, then opens the tabs and the
 * report editor over them and grabs a picture of each. The fixture signs in before it seeds, and
 * the test goes through brightness first and width second, so each widget is built under the theme
 * it is pictured in. Waiting for fixed row and card counts holds each picture back until the demo
 * records have arrived.
 */
#include <gtest/gtest.h>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/quotes/customer_quotes_tab.h"
#include "kestrova/screens/assessments/quotes/quote_requests_tab.h"
#include "kestrova/screens/reports/report_edit_screen.h"
#include "kestrova/screens/reports/reports_tab.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tools/standin/demo_seed.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// The tabs and the editor over the stand-in's demo quotes and reports, in both brightnesses.
class DemoQuoteAndReportViewsTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    signInAnn();
    standin().store().put("assessments", "demo-photos", {{"id", "demo-photos"}, {"name", "Kitchen flood"}});
    standin::seedDemoQuotesAndReports(standin().store());
    window_.resize(1400, 900);
    window_.show();
  }
  void TearDown() override {
    // The theme manager is one instance for the whole process. The test ends in dark, so without
    // this step later tests in the same run would start in dark.
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    CreationSessionTest::TearDown();
  }
  QWidget window_;
};

TEST_F(DemoQuoteAndReportViewsTest, TheDemoRecordsShowInEveryTabAndTheEditor) {
  brenk::Assessment assessment(QStringLiteral("demo-photos"));
  assessment.name = QStringLiteral("Kitchen flood");
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    const QString tone = brightness == brenk::Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
    // The three tabs are locals of the loop body, so they are gone before the next width starts.
    // The suffix keeps the pictures apart, for example "_800_light" and "_1200_dark".
    for (const int width : {800, 1200}) {
      const QString suffix = QStringLiteral("_%1_%2").arg(width).arg(tone);
      QuoteRequestsTab requests(container(), assessment, &window_);
      requests.resize(width, 600);
      requests.show();
      ASSERT_TRUE(waitUntil([&] { return requests.rows().size() == 2; }));
      widgettest::grab(requests, QStringLiteral("demo_quote_requests") + suffix);

      CustomerQuotesTab quotes(container(), assessment, &window_);
      quotes.resize(width, 600);
      quotes.show();
      ASSERT_TRUE(waitUntil([&] { return quotes.rows().size() == 4; }));
      widgettest::grab(quotes, QStringLiteral("demo_customer_quotes") + suffix);

      ReportsTab reports(container(), assessment, true, &window_);
      reports.resize(width, 600);
      reports.show();
      ASSERT_TRUE(waitUntil([&] { return reports.cards().size() == 4; }));
      testsupport::nextTurn();  // the cards' layout
      widgettest::grab(reports, QStringLiteral("demo_reports") + suffix);
    }
    // The widths lie on both sides of the 1000 pixel limit checked below: 999 must give no side
    // navigation, 1280 must give it.
    for (const int width : {999, 1280}) {
      ReportEditScreen editor(container(), QStringLiteral("demo-report-photos-final"), nullptr, &window_);
      editor.resize(width, 760);
      editor.show();
      // The editor gets only a report id and loads the rest itself, so its layout means nothing
      // until the report is there.
      ASSERT_TRUE(waitUntil([&] { return editor.report().has_value(); }));
      EXPECT_EQ(editor.usesSideNavigation(), width >= 1000);
      testsupport::nextTurn();  // the editor's layout
      widgettest::grab(editor, QStringLiteral("demo_report_editor_%1_%2").arg(width).arg(tone));
    }
  }
}

}  // namespace
