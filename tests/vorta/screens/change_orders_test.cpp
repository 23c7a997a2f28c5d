#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "tests/support/scoped_time_zone.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/change_order_providers.h"
#include "vorta/screens/change_order_detail_screen.h"
#include "vorta/screens/project/tabs/change_orders_tab.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

class ChangeOrdersTest : public vortatest::TaskViewTest {
 protected:
  // The order is stored before any test creates a screen, so the first load already finds it. No
  // line item refers to t-gone, which fits the removed count of zero on the tile.
  void SetUp() override {
    TaskViewTest::SetUp();
    putIssue("p1", "t-flash", {{"name", "Flashing"}});
    putIssue("p1", "t-gone", {{"name", "Old gutter"}});
    // The assessment id ties the order to project p1, the project the tab is opened for.
    Json order{{"id", "cq-1"}, {"title", "Roof extras"}, {"assessment", {{"id", "p1"}}}};
    // The lines cover the cases the screens must tell apart: a status in either letter case, a new
    // value without an old one, an added line with no figures, a real change, and an unknown
    // status with equal costs. Widget names such as change_order_line_3 count from zero in this
    // order, so inserting or moving a line breaks the lookups below.
    order["changeOrder"] = Json{
        {"title", "Roof extras"},
        {"revision", 2},
        {"customerName", "Jordan Blake"},
        {"respondedAt", "2025-03-04T23:30:00Z"},
        {"lineItems", Json::array({Json{{"name", "Downpipe"}, {"status", "ADDED"}, {"newCost", 95.0}},
                                   Json{{"name", "Second downpipe"}, {"status", "added"}, {"newQuantity", 2.5}},
                                   Json{{"name", "Bracket set"}, {"status", "ADDED"}},
                                   Json{{"sourceUID", "t-flash"}, {"name", "Flashing, resealed"}, {"status", "CHANGED"},
                                        {"oldQuantity", 2.0}, {"newQuantity", 3.0}, {"oldCost", 100.0}, {"newCost", 150.0}},
                                   Json{{"name", "Scaffold"}, {"status", "whatever"}, {"oldCost", 950.0}, {"newCost", 950.0}}})}};
    standin().store().put("customer-quotes", "cq-1", order);
    signIn(kAnn);
    showWindow(1000, 760);
  }
};

TEST_F(ChangeOrdersTest, ATileReadsTitleRevisionCountsAndTheUtcAcceptanceDate) {
  // In March Auckland is thirteen hours ahead of UTC, so 23:30Z on 4 March is 12:30 on 5 March
  // there. A date formatted in local time would read 2025-03-05 and fail the subtitle check.
  const testsupport::ScopedTimeZone zone("Pacific/Auckland");
  auto* tab = new ChangeOrdersTab(container(), QStringLiteral("p1"), window_.get());
  tab->setGeometry(window_->rect());
  tab->show();
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("list"); }));
  auto* tile = find<QWidget>(QStringLiteral("change_order_cq-1"));
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("change_order_title"))->text(), QStringLiteral("Roof extras \u00B7 Rev 2"));
  // Three lines count as added because "ADDED" and "added" are treated alike. The "whatever" line
  // falls into none of the three counts.
  EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("delta_added"))->text(), QStringLiteral("+3"));
  EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("delta_removed"))->text(), QStringLiteral("-0"));
  EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("delta_changed"))->text(), QStringLiteral("~1"));
  EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("change_order_subtitle"))->text(),
            QStringLiteral("Jordan Blake \u00B7 Accepted 2025-03-04"));
}

TEST_F(ChangeOrdersTest, TheDetailShowsTheDiffAndApplyAsksPostsReloadsAndCloses) {
  auto* tab = new ChangeOrdersTab(container(), QStringLiteral("p1"), window_.get());
  tab->setGeometry(window_->rect());
  tab->show();
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("list"); }));
  QTest::mouseClick(find<QWidget>(QStringLiteral("change_order_cq-1")), Qt::LeftButton);
  auto* screen = find<ChangeOrderDetailScreen>();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == QLatin1String("data"); }));
  EXPECT_EQ(find<QLabel>(QStringLiteral("change_order_lines_heading"))->text(), QStringLiteral("Line item diff \u00B7 5 items"));
  QWidget* changed = find<QWidget>(QStringLiteral("change_order_line_3"));
  // The diff is read from the plainDiff property, which holds the old and new values as one
  // unformatted string.
  EXPECT_EQ(changed->findChild<QLabel*>(QStringLiteral("diff_Qty"))->property("plainDiff").toString(), QStringLiteral("Qty: 2 \u2192 3"));
  EXPECT_EQ(changed->findChild<QLabel*>(QStringLiteral("diff_Cost"))->property("plainDiff").toString(),
            QStringLiteral("Cost: $100.00 \u2192 $150.00"));
  // The line carries no unit price, old or new, so no row is made for it.
  EXPECT_FALSE(changed->findChild<QLabel*>(QStringLiteral("diff_Unit price")));
  // With only a new quantity there is no arrow: 2.5 stands alone, whereas 2 and 3 above give "2 →
  // 3".
  EXPECT_EQ(find<QWidget>(QStringLiteral("change_order_line_1"))->findChild<QLabel*>(QStringLiteral("diff_Qty"))->property("plainDiff").toString(),
            QStringLiteral("Qty: 2.5"));
  QWidget* unknown = find<QWidget>(QStringLiteral("change_order_line_4"));
  // An unrecognised status is shown as UNCHANGED, and equal costs of 950 produce no diff block.
  EXPECT_EQ(unknown->findChild<QLabel*>(QStringLiteral("line_status"))->text(), QStringLiteral("UNCHANGED"));
  EXPECT_FALSE(unknown->findChild<QWidget*>(QStringLiteral("line_diffs")));
  // Each pass switches the theme, invalidates the detail so it is fetched again, and saves a shot
  // named after the brightness. The light theme is put back afterwards for the rest of the test.
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    container().invalidate(changeOrderDetailProvider(QStringLiteral("cq-1")));
    ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == QLatin1String("data"); }));
    vortatest::saveShot(window_.get(), QStringLiteral("change_order_detail_%1").arg(vortatest::brightnessName(brightness)));
  }
  vortatest::applyTheme(brenk::Brightness::light);

  // A dismissed confirmation sends nothing.
  screen->handleApply();
  find<QDialog>(QStringLiteral("confirmation_dialog"))->reject();
  // Lets the work queued by the rejection run, so a request sent by mistake would have a chance to
  // show up in the count.
  QApplication::processEvents();
  EXPECT_EQ(sent("POST", "/go-api/customer-quotes/cq-1/apply-change-order"), 0u);
  EXPECT_TRUE(screen->applyButton()->isEnabled());

  // Opening the tab has already fetched the list, so only a count above this baseline proves that
  // applying caused a reload.
  const std::size_t listsBefore = sent("GET", "/go-api/pm/projects/p1/change-orders");
  screen->handleApply();
  find<QDialog>(QStringLiteral("confirmation_dialog"))->findChild<QPushButton*>(QStringLiteral("confirmation_confirm"))->click();
  // The screen closes itself on success. From here on the screen pointer must not be used; the
  // checks go through the window and the tab.
  ASSERT_TRUE(waitUntil([&] { return !find<ChangeOrderDetailScreen>(); }));
  ASSERT_EQ(bodies("POST", "/go-api/customer-quotes/cq-1/apply-change-order").size(), 1u);
  EXPECT_EQ(bodies("POST", "/go-api/customer-quotes/cq-1/apply-change-order").front(), Json::object());
  EXPECT_GT(sent("GET", "/go-api/pm/projects/p1/change-orders"), listsBefore);
  EXPECT_EQ(SnackBarHost::of(window_.get())->text(), QStringLiteral("Change order applied"));
  // cq-1 is the only order stored, so once it has been applied the list has nothing left to show.
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("empty"); })) << "the applied order left the list";
}

TEST_F(ChangeOrdersTest, AFailedApplyDropsTheExceptionPrefixAndStaysOpen) {
  // Only the "Exception: " prefix is cut off; other prefixes, such as "ApiError: ", stay in the
  // text.
  EXPECT_EQ(ChangeOrderDetailScreen::applyFailureText(QStringLiteral("Exception: quote locked")), QStringLiteral("quote locked"));
  EXPECT_EQ(ChangeOrderDetailScreen::applyFailureText(QStringLiteral("ApiError: x")), QStringLiteral("ApiError: x"));
  auto* screen = openChangeOrderDetail(window_.get(), container(), QStringLiteral("p1"), QStringLiteral("cq-1"), QStringLiteral("Roof extras"));
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == QLatin1String("data"); }));
  standin().injectStatus("POST", "/go-api/customer-quotes/cq-1/apply-change-order", 409, R"({"message":"quote locked"})");
  screen->handleApply();
  find<QDialog>(QStringLiteral("confirmation_dialog"))->findChild<QPushButton*>(QStringLiteral("confirmation_confirm"))->click();
  // Waits for the message as well as the end of the apply, because the checks below read the snack
  // bar.
  ASSERT_TRUE(waitUntil([&] { return !screen->isApplying() && !SnackBarHost::of(window_.get())->text().isEmpty(); }));
  EXPECT_TRUE(find<ChangeOrderDetailScreen>());
  EXPECT_TRUE(screen->applyButton()->isEnabled());
  EXPECT_FALSE(SnackBarHost::of(window_.get())->text().startsWith(QStringLiteral("Exception: ")));
}

}  // namespace
