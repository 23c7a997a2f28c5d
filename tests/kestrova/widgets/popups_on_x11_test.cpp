// The program's popups on a real X server (Xvfb): grabbed from the server's own picture, no
// part of them may come out black, with or without a compositing manager. Runs only on the xcb
// platform (ctest "PopupsOnX11" starts it under Xvfb); elsewhere each test is skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <functional>
#include <memory>

#include "brenk_common/config.h"
#include "brenk_common/platform/display/compositing_watch.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/services/system_notifications/system_notification_controllers.h"
#include "kestrova/widgets/appearance/appearance_quick_picker.h"
#include "kestrova/widgets/shared/whats_new_dialog.h"
#include "kestrova/widgets/system_notifications/system_notification_menu_button.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/system_notifications/notification_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using brenk::CompositingWatch;
using brenk::Json;

namespace {

// A popup under test: how to open it over the backdrop, and the window that shows it.
struct Popup {
  // Appears in failure messages and screenshot file names, and the tests compare it with "toast"
  // to treat that entry differently.
  const char* name;
  // Returns the widget to be measured, which may be a window of its own or a child of the
  // backdrop, or null if nothing opened.
  std::function<QWidget*(QWidget& backdrop)> open;
};

class PopupsOnX11Test : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    // A skip in SetUp leaves out the test body, but TearDown still runs; it therefore repeats this
    // platform check before touching anything that was not set up.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
    StandinTest::SetUp();
    brenk::loadProgramFonts();
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    brenk::Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
    // Keeps preferences in memory, so a test neither reads nor changes those of the user running
    // it.
    holders_->set(brenk::preferencesStoreProvider,
                  std::shared_ptr<brenk::PreferencesStore>(std::make_shared<brenk::MemoryPreferencesStore>()));
    holders_->set(kestrova::systemNotificationClientProvider,
                  notificationtest::clientFuture(notificationtest::tokenClient(signedToken())));
    sub_ = holders_->subscribe(kestrova::systemNotificationControllerProvider);
    // The notification has to be stored before the refresh below, otherwise the popover would open
    // with an empty list.
    standin().store().put("system-notifications", "n1", notificationtest::notificationJson("n1", "announcement"));
    testsupport::runSync(holders_->notifier(kestrova::systemNotificationControllerProvider).refresh());
    // Waits for both controllers to load, so the popovers open with their values instead of a
    // loading state.
    testsupport::runSync(holders_->future(kestrova::uIPreferencesControllerProvider));
    testsupport::runSync(holders_->future(kestrova::themeControllerProvider));

    // A plain light window behind the popups, so whatever shows through them is not black.
    backdrop_ = std::make_unique<QWidget>();
    backdrop_->setAutoFillBackground(true);
    QPalette palette = backdrop_->palette();
    // 0xEE is 238 in each channel, far above the limit of 12 under which a pixel counts as black.
    palette.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    backdrop_->setPalette(palette);
    backdrop_->setGeometry(0, 0, 1100, 800);
    backdrop_->show();
    settle(300);
  }
  void TearDown() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
    // The check is static and would otherwise carry a simulated answer into the next test.
    CompositingWatch::setCheck({});
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != backdrop_.get() && w->isVisible()) w->close();
    }
    // The order matters: the button and the picker are children of the backdrop and were given a
    // reference to the container, so they go first, then the subscription, and the container last.
    backdrop_.reset();
    sub_.release();
    holders_.reset();
    if (compositor_) {
      // Stopped after each test, so the one that expects a bare server does not find a compositor
      // left running.
      compositor_->terminate();
      compositor_->waitForFinished(3000);
    }
    brenk::Config::resetToBuildSettings();
    StandinTest::TearDown();
  }

  // Handles events for the whole time instead of sleeping, because timers, animations and the
  // server's expose events only take effect while events are processed.
  static void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // Returns recipes, not open widgets: each popup is created when its function is called. Two of
  // them capture the fixture for its container, so the list must not outlive the test.
  QList<Popup> popups() {
    return {
        {"menu",
         [](QWidget& backdrop) -> QWidget* {
           auto* menu = new QMenu(&backdrop);
           menu->setAttribute(Qt::WA_DeleteOnClose);
           menu->addAction(QStringLiteral("Open"));
           menu->addAction(QStringLiteral("Rename"));
           menu->addSeparator();
           menu->addAction(QStringLiteral("Delete"));
           // popup() returns at once, whereas exec() would block until the menu closed and no
           // picture could be taken.
           menu->popup(QPoint(120, 120));
           return menu;
         }},
        {"notifications_popover",
         [this](QWidget& backdrop) -> QWidget* {
           auto* button = new kestrova::SystemNotificationMenuButton(*holders_, Qt::black, false, &backdrop);
           button->move(700, 20);
           button->show();
           button->click();
           return button->popover();
         }},
        {"appearance_quick_picker",
         [this](QWidget& backdrop) -> QWidget* {
           auto* picker = new kestrova::AppearanceQuickPicker(*holders_, &backdrop);
           picker->move(600, 20);
           picker->show();
           picker->click();
           // The popover is a top-level window, so it is searched for by object name among those;
           // a hidden one does not count as open.
           for (QWidget* w : QApplication::topLevelWidgets()) {
             if (w->objectName() == QStringLiteral("appearancePopover") && w->isVisible()) return w;
           }
           return nullptr;
         }},
        {"whats_new_dialog",
         [](QWidget& backdrop) -> QWidget* {
           kestrova::Changelog log{
               {QStringLiteral("1.2.0"),
                {{kestrova::ChangeCategory::added, QStringLiteral("Screens open from a share link")},
                 {kestrova::ChangeCategory::fixed, QStringLiteral("Menus no longer show black")}}}};
           auto* dialog = new kestrova::WhatsNewDialog(log, &backdrop);
           dialog->setAttribute(Qt::WA_DeleteOnClose);
           dialog->move(200, 150);
           dialog->show();
           return dialog;
         }},
        {"toast",
         [](QWidget& backdrop) -> QWidget* {
           kestrova::showSuccessToast(&backdrop, QStringLiteral("Saved"));
           // The toast is drawn by an overlay inside the backdrop, so the widget returned here is
           // a child and not a window. Closing and the translucency check treat it differently for
           // that reason.
           return backdrop.findChild<QWidget*>(QStringLiteral("toastOverlay"));
         }},
    };
  }

  // Opens the popup, lets it settle and counts the black pixels of the X server's picture in
  // the outer 12 pixels of its rectangle: the rounded corners, the room for a shadow and the
  // margin round a card, where a window that is see-through without a compositor shows black
  // (the content, which may hold dark colours, starts further in).
  int blackPixels(const Popup& popup, const QString& shot, bool* translucent) {
    QWidget* window = popup.open(*backdrop_);
    if (!window) {
      ADD_FAILURE() << popup.name << " did not open";
      // Minus one differs from any real count, so a caller that expects 0 fails as well.
      return -1;
    }
    // Becomes null if the popup is deleted while events are processed, as can happen with those
    // set to delete on close; the raw pointer must not be used before this is checked.
    QPointer<QWidget> guard = window;
    settle(700);
    if (!guard) {
      ADD_FAILURE() << popup.name << " closed by itself";
      return -1;
    }
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    *translucent = window->window()->testAttribute(Qt::WA_TranslucentBackground);
    // Window 0 is the root window, so the picture shows what the server really displays, including
    // whatever lies behind the popup. QImage::copy fills parts beyond the image with zeros, which
    // would count as black, so popups have to open fully on the screen.
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area);
    if (qEnvironmentVariableIsSet("KESTROVA_SCREENSHOT_DIR")) {
      picture.save(qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR") + QLatin1Char('/') + shot + QStringLiteral(".png"));
    }
    constexpr int kBand = 12;
    int black = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        // In a picture 100 wide and 60 high, row 11 is in the band and row 12 is not, except near
        // the sides; at the bottom the band starts again at row 48.
        const bool inBand =
            x < kBand || y < kBand || x >= picture.width() - kBand || y >= picture.height() - kBand;
        if (!inBand) continue;
        const QColor c = picture.pixelColor(x, y);
        // Takes the strongest channel, so all three must be under 12: (11, 11, 11) counts as
        // black, a dark blue of (0, 0, 40) does not.
        if (std::max({c.red(), c.green(), c.blue()}) < 12) ++black;
      }
    }
    // Only real windows are closed here. The toast is no window, so its overlay is deleted below;
    // left in place it would appear in the next popup's picture.
    if (window->isWindow() && window != backdrop_.get()) window->close();
    kestrova::ToastOverlay* overlay = backdrop_->findChild<kestrova::ToastOverlay*>();
    if (overlay) delete overlay;
    // Lets the closed popup leave the screen before the next one opens.
    settle(200);
    return black;
  }

  std::unique_ptr<QWidget> backdrop_;
  std::unique_ptr<brenk::ProviderContainer> holders_ = std::make_unique<brenk::ProviderContainer>();
  brenk::ProviderSubscription sub_;
  std::unique_ptr<QProcess> compositor_;
};

}  // namespace

TEST_F(PopupsOnX11Test, WithoutACompositingManagerPopupsAreOpaqueAndNeverBlack) {
  // A compositor already running would blend the windows and the test would pass without covering
  // the plain case.
  ASSERT_FALSE(CompositingWatch::platformComposited()) << "this X server already runs a compositing manager";
  CompositingWatch::setCheck({});
  for (const Popup& popup : popups()) {
    bool translucent = true;
    EXPECT_EQ(blackPixels(popup, QStringLiteral("x11_plain_") + QLatin1String(popup.name), &translucent), 0)
        << popup.name;
  }
}

TEST_F(PopupsOnX11Test, ACompositingManagerSimulatedAsPresentKeepsTheTranslucentWindows) {
  // Told wrongly that a compositor blends them, the windows stay translucent: on this bare
  // server their see-through parts then come out black, which is what the check prevents.
  CompositingWatch::setCheck([] { return true; });
  // Summed over the popups, since a single one may have few see-through pixels; the test only asks
  // that some black shows up in total.
  int blackInTranslucent = 0;
  for (const Popup& popup : popups()) {
    // Starts as false, so a popup that fails to open cannot pass the translucency check with a
    // leftover value.
    bool translucent = false;
    const int black = blackPixels(popup, QStringLiteral("x11_simulated_") + QLatin1String(popup.name), &translucent);
    if (QLatin1String(popup.name) == QLatin1String("toast")) continue;  // drawn inside the window
    EXPECT_TRUE(translucent) << popup.name;
    blackInTranslucent += black;
  }
  EXPECT_GT(blackInTranslucent, 0);
}

TEST_F(PopupsOnX11Test, AStartedCompositingManagerIsSeenAndItsPopupsAreNotBlack) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
  // The program is optional on a test machine, so its absence skips the test instead of failing
  // it.
  if (program.isEmpty()) GTEST_SKIP() << "xcompmgr is not installed";
  compositor_ = std::make_unique<QProcess>();
  compositor_->start(program, {});
  ASSERT_TRUE(compositor_->waitForStarted(3000));
  // A started process has not necessarily taken over compositing yet, so the state is polled about
  // every 100 ms for up to five seconds.
  QElapsedTimer timer;
  timer.start();
  while (!CompositingWatch::platformComposited() && timer.elapsed() < 5000) settle(100);
  ASSERT_TRUE(CompositingWatch::platformComposited()) << "the compositing selection has no owner";
  CompositingWatch::setCheck({});
  // The shared watch has to report the compositor although it appeared while the program was
  // already running, and with no simulated answer in place.
  EXPECT_TRUE(CompositingWatch::instance().composited());
  settle(300);
  for (const Popup& popup : popups()) {
    bool translucent = false;
    // Together with the translucency check below this shows real blending: the windows keep their
    // see-through parts and the light backdrop appears there instead of black.
    EXPECT_EQ(blackPixels(popup, QStringLiteral("x11_composited_") + QLatin1String(popup.name), &translucent), 0)
        << popup.name;
    if (QLatin1String(popup.name) != QLatin1String("toast")) {
      EXPECT_TRUE(translucent) << popup.name;
    }
  }
}
