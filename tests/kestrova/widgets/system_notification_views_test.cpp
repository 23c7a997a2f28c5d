#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "brenk_common/config.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/system_notifications/system_notification_controllers.h"
#include "kestrova/widgets/system_notifications/system_notification_banner.h"
#include "kestrova/widgets/system_notifications/system_notification_item_banner.h"
#include "kestrova/widgets/system_notifications/system_notification_menu_button.h"
#include "screenshot_support.h"
#include "tests/kestrova/services/system_notifications/notification_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"
#include "brenk_common/providers/preferences_store_provider.h"

namespace {

using brenk::Json;
using namespace notificationtest;

class SystemNotificationViewsTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    brenk::loadProgramFonts();
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    brenk::Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
    store_ = std::make_shared<brenk::MemoryPreferencesStore>();
    // Registered under its base type, while store_ keeps the concrete type so that tests can look
    // inside.
    holders_->set(brenk::preferencesStoreProvider, std::shared_ptr<brenk::PreferencesStore>(store_));
    holders_->set(kestrova::systemNotificationClientProvider, clientFuture(tokenClient(signedToken())));
    // Held until TearDown, so the controller stays subscribed for the whole test and not only
    // while some widget listens.
    sub_ = holders_->subscribe(kestrova::systemNotificationControllerProvider);
  }
  // The holders (and the client's kept-alive connection) go before the stand-in stops.
  void TearDown() override {
    // The subscription came from the container, so it is released before the container is
    // destroyed.
    sub_.release();
    holders_.reset();
    // The overrides are static and would otherwise carry this test's server address into later
    // tests.
    brenk::Config::resetToBuildSettings();
    StandinTest::TearDown();
  }
  // Stored under the notification's own id, which must be present and a string.
  void publish(Json n) { standin().store().put("system-notifications", n["id"].get<std::string>(), n); }
  // Blocks until the load has ended, so the widgets can be checked straight after it.
  void refresh() { testsupport::runSync(holders_->notifier(kestrova::systemNotificationControllerProvider).refresh()); }

  std::shared_ptr<brenk::MemoryPreferencesStore> store_;
  std::unique_ptr<brenk::ProviderContainer> holders_ = std::make_unique<brenk::ProviderContainer>();
  brenk::ProviderSubscription sub_;
};

TEST_F(SystemNotificationViewsTest, BannersShowMaintenanceAndDashboardInTheirSizes) {
  // Three notifications that become banners, in three bar sizes, and one announcement that does
  // not. The dashboard one sets no bar size here and keeps what the helper gives it.
  Json small = notificationJson("m-small", "maintenance", "published", "2026-01-01T00:00:00Z", "", "info");
  small["barSize"] = "small";
  small["title"] = "Release [2.4.0] maintenance";
  small["message"] = "Uploads pause at 22:00 UTC. Details at www.kestrova.app/status.";
  Json medium = notificationJson("d-medium", "dashboard", "published", "2026-01-01T00:00:00Z", "", "warning");
  medium["message"] = "Rates were updated. See the **new** [rate guide](https://kestrova.app/rates) and report.pdf.";
  Json large = notificationJson("m-large", "maintenance", "published", "2026-01-01T00:00:00Z", "", "critical");
  large["barSize"] = "large";
  large["icon"] = "warning";
  large["message"] = "The service is read-only until the *migration* finishes.";
  publish(small);
  publish(medium);
  publish(large);
  publish(notificationJson("a-1", "announcement"));

  QWidget page;
  // The page is the parent and deletes the banner; the reference only makes it easier to use.
  auto& banner = *new kestrova::SystemNotificationBanner(*holders_, &page);
  EXPECT_TRUE(banner.isHidden());
  refresh();
  EXPECT_FALSE(banner.isHidden());
  // Announcements are never banners.
  ASSERT_EQ(banner.bannerCount(), 3);
  auto* first = banner.findChild<kestrova::SystemNotificationItemBanner*>("system_notification_banner_m-small");
  ASSERT_NE(first, nullptr);
  // The title is put in front in bold, with brackets and dots escaped so that "[2.4.0]" is not
  // read as Markdown. The plain text below shows the same title without the backslashes.
  EXPECT_TRUE(first->textView()->markdown().startsWith("**Release \\[2\\.4\\.0\\] maintenance** Uploads pause"));
  EXPECT_TRUE(first->textView()->toPlainText().startsWith("Release [2.4.0] maintenance Uploads pause"));
  // A bare www address becomes an https link, and the full stop that ends the sentence stays
  // outside it.
  EXPECT_TRUE(first->textView()->markdown().contains("[www.kestrova.app/status](https://www.kestrova.app/status)."));

  // The width is fixed first, because the height of wrapped text depends on it. The height is then
  // taken from the size hint, and once more after the texts have been laid out.
  page.resize(760, 10);
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(&banner);
  column->addStretch(1);
  page.adjustSize();
  page.resize(760, page.sizeHint().height());
  page.show();
  QApplication::processEvents();
  // The texts take their heights once they know their widths; the page then fits them.
  page.resize(760, page.sizeHint().height());
  QApplication::processEvents();
  const QImage image = widgettest::grab(page, "system_notification_banners");
  EXPECT_GT(image.height(), 100);

  // Sizes follow the bar size.
  auto* large_ = banner.findChild<kestrova::SystemNotificationItemBanner*>("system_notification_banner_m-large");
  ASSERT_NE(large_, nullptr);
  // Both heights are read after layout; before it they would say nothing about the bar size.
  EXPECT_GT(large_->height(), first->height());

  // Links open outside only when they are https.
  std::vector<QUrl> opened;
  auto* dashboard = banner.findChild<kestrova::SystemNotificationItemBanner*>("system_notification_banner_d-medium");
  // Takes the place of the real launcher, so that nothing opens outside the test and each accepted
  // link is recorded.
  dashboard->setLauncher([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  emit dashboard->textView()->linkActivated("https://kestrova.app/rates");
  // Must be dropped before it reaches the launcher, so the list below holds the https link alone.
  emit dashboard->textView()->linkActivated("ftp://files.example.com/x");
  EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://kestrova.app/rates")});
  // The file name report.pdf has the shape of a host name, but must not be turned into a link.
  EXPECT_FALSE(dashboard->textView()->markdown().contains("](https://report.pdf)"));

  // A failed refresh keeps the banners.
  standin().injectStatus("GET", "/go-api/notifications/active", 400, "{}");
  // The refresh has to end normally although the server answers 400, and the earlier list stays in
  // place.
  refresh();
  EXPECT_EQ(banner.bannerCount(), 3);
}

TEST_F(SystemNotificationViewsTest, BellShowsTheCountAndOpeningMarksRead) {
  // Ids a1000 to a1119: more than the pill can show as a number and more than the popover can
  // hold.
  for (int i = 0; i < 120; ++i) publish(notificationJson("a" + std::to_string(1000 + i), "announcement"));
  publish(notificationJson("dash", "dashboard"));
  refresh();

  QWidget bar;
  bar.resize(320, 56);
  auto* button = new kestrova::SystemNotificationMenuButton(*holders_, QColor(0xFF1B1B1F), false, &bar);
  button->setGeometry(260, 8, 40, 40);
  bar.show();
  QApplication::processEvents();
  // The dashboard notification is not counted, so 121 published give 120. The button knows the
  // exact count, and only the pill cuts it to "99+".
  EXPECT_EQ(button->unreadCount(), 120);
  EXPECT_TRUE(button->pill()->isVisible());
  EXPECT_EQ(button->pill()->text(), "99+");
  EXPECT_EQ(button->toolTip(), "Notifications");
  widgettest::grab(bar, "system_notification_bell_99plus");

  kestrova::SystemNotificationDrawerTile tile(*holders_);
  tile.resize(300, 48);
  tile.show();
  QApplication::processEvents();
  EXPECT_EQ(tile.pill()->text(), "99+");
  widgettest::grab(tile, "system_notification_drawer_tile");

  // Opening the popover is what marks the listed items as read. The tile was not touched, yet its
  // pill goes too, as both follow the same controller.
  button->click();
  QApplication::processEvents();
  EXPECT_EQ(button->unreadCount(), 0);
  EXPECT_FALSE(button->pill()->isVisible());
  EXPECT_FALSE(tile.pill()->isVisible());
  const auto stored = store_->getStringList("system_notification_read_ids");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 120);
  // The bell does not list the dashboard notification, so opening it must not mark that one as
  // read.
  EXPECT_FALSE(stored->contains("dash"));

  auto* popover = button->popover();
  ASSERT_NE(popover, nullptr);
  EXPECT_EQ(popover->width(), 376);
  auto* content = popover->findChild<kestrova::SystemNotificationsContent*>();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->itemCount(), 120);
  const QPoint buttonBottomRight = button->mapToGlobal(QPoint(button->width(), button->height()));
  // The card's right edge on the button's, unless that would put the popover off the screen.
  const QRect screenArea = popover->screen()->availableGeometry();
  EXPECT_TRUE(screenArea.contains(popover->geometry())) << "inside the screen";
  // The popover is 8 pixels wider than its card on the right, hence the subtraction. If the card
  // cannot end at the button, the popover sits at the screen's left edge: with that edge at 0 and
  // a width of 376, its last pixel is 375 and the card ends at 367. A button ending at 300 would
  // give 367, one ending at 500 would give 500.
  EXPECT_NEAR(popover->geometry().right() - 8,
              std::max(buttonBottomRight.x(), screenArea.left() + popover->width() - 1 - 8), 2);
  widgettest::grab(*popover, "system_notification_popover");
  // More than the popover holds: it stops at 70 % of the screen and the list scrolls.
  const int maxHeight = static_cast<int>(popover->screen()->availableGeometry().height() * 0.7);
  EXPECT_EQ(popover->height(), maxHeight);
  EXPECT_GT(content->findChild<QScrollArea*>("list")->verticalScrollBar()->maximum(), 0);
  popover->close();
}

TEST_F(SystemNotificationViewsTest, APopoverAndADialogAreAsTallAsTheirFewItems) {
  publish(notificationJson("a1", "announcement"));
  // Maintenance notifications are listed beside announcements, so two items are expected.
  publish(notificationJson("a2", "maintenance"));
  refresh();
  // No empty card under the items, and nothing to scroll.
  const auto expectFitted = [](QWidget& shown, const char* shot) {
    auto* list = shown.findChild<QScrollArea*>("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(shown.findChild<kestrova::SystemNotificationsContent*>()->itemCount(), 2);
    const auto items = list->widget()->findChildren<kestrova::SystemNotificationItemBanner*>();
    ASSERT_EQ(items.size(), 2);
    int bottom = 0;
    // QRect::bottom() is the last pixel inside the item, so 1 is added to get the first free one.
    // The largest value counts, whatever order findChildren returns.
    for (const auto* item : items) bottom = std::max(bottom, item->geometry().bottom() + 1);
    // Less room under the last item than one more item would take.
    EXPECT_LT(list->viewport()->height() - bottom, items.back()->height()) << shot;
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << shot;
    widgettest::grab(shown, shot);
  };
  QWidget bar;
  auto* button = new kestrova::SystemNotificationMenuButton(*holders_, Qt::black, false, &bar);
  bar.show();
  button->click();
  QApplication::processEvents();
  ASSERT_NE(button->popover(), nullptr);
  expectFitted(*button->popover(), "system_notification_popover_two");
  button->popover()->close();

  kestrova::SystemNotificationsDialog dialog(*holders_, {});
  dialog.show();
  QApplication::processEvents();
  expectFitted(dialog, "system_notification_dialog_two");
}

TEST_F(SystemNotificationViewsTest, SmallCountsAndTheEmptyList) {
  kestrova::CountPill pill(7, true);
  EXPECT_EQ(pill.text(), "7");
  // 99 is the last count shown as a number; from 100 on the pill reads "99+".
  pill.setCount(99);
  EXPECT_EQ(pill.text(), "99");
  pill.setCount(100);
  EXPECT_EQ(pill.text(), "99+");
  EXPECT_GE(pill.sizeHint().width(), 16);

  // The only notification is a dashboard one, so the bell has no unread items and its list is
  // empty, although the server did return something.
  publish(notificationJson("dash", "dashboard"));
  refresh();
  QWidget bar;
  auto* button = new kestrova::SystemNotificationMenuButton(*holders_, Qt::black, false, &bar);
  bar.show();
  EXPECT_FALSE(button->pill()->isVisible());
  // The popover opens even with nothing to list.
  button->click();
  QApplication::processEvents();
  // Nothing to mark read: the stored list is not touched.
  EXPECT_FALSE(store_->value("system_notification_read_ids"));
  // The content belongs to the popover, so it is looked up after the click has opened it.
  auto* content = button->popover()->findChild<kestrova::SystemNotificationsContent*>();
  auto* empty = content->findChild<QLabel*>("empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), "No active notifications.");
  button->popover()->close();

  // The dialog has a content widget of its own, which must show the same empty label for the same
  // state.
  kestrova::SystemNotificationsDialog dialog(*holders_, {});
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.content()->findChild<QLabel*>("empty")->isVisible());
}

}  // namespace
