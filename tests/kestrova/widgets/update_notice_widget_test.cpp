#include "kestrova/widgets/update_notice/update_notice_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "brenk_common/config.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "screenshot_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"
#include "brenk_common/providers/preferences_store_provider.h"

namespace {

using brenk::Json;
using kestrova::UpdateNoticeState;
using kestrova::UpdateNoticeStatus;

// Reports the version it was built with, so a test chooses where it stands against the minimum and
// the latest version in the metadata.
class UpdateNoticeWidgetFixedVersion : public kestrova::InstalledVersionSource {
 public:
  explicit UpdateNoticeWidgetFixedVersion(QString v) : version_(std::move(v)) {}
  QCoro::Task<QString> installedVersion() override { co_return QString(version_); }

 private:
  QString version_;
};

class UpdateNoticeWidgetTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    // Comes first, since the server's address and its store are used further down.
    StandinTest::SetUp();
    brenk::loadProgramFonts();
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    brenk::Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
    // Kept under its concrete type so that tests can read and write preferences directly, while
    // the container gets the same object through its interface.
    store_ = std::make_shared<brenk::MemoryPreferencesStore>();
    container_.set(brenk::preferencesStoreProvider, std::shared_ptr<brenk::PreferencesStore>(store_));
    // Fixed here so that the result does not depend on the machine running the tests; it also
    // accounts for "linux" in the dismissal key.
    container_.set(kestrova::updateNoticePlatformProvider, kestrova::UpdateTargetPlatform::linuxDesktop);
    // These two versions decide the outcome: 2.3.0 lies between them and makes the update
    // optional, while 1.9.0 is below the minimum and makes it required.
    standin().store().put(
        "settings", "update-metadata",
        Json{{"channels",
              {{"direct",
                {{"latestVersion", "2.4.0"}, {"minimumVersion", "2.0.0"}, {"downloadUrl", "https://kestrova.app/download"},
                 {"fallbackUrl", "https://api.kestrova.app/releases"},
                 {"message", "Faster photo uploads and a clearer scope of works."},
                 {"releaseNotes", "This release changes how reports are stored; earlier releases can no longer open them."}}}}}});
  }
  void TearDown() override {
    brenk::Config::resetToBuildSettings();
    StandinTest::TearDown();
  }
  // The version source has to be in the container before the check starts. The check is a
  // coroutine, so runSync waits for it to finish, and the event pass then lets the widget catch up
  // before a test reads it.
  void check(const QString& installed) {
    container_.set(
        kestrova::installedVersionSourceProvider,
        std::shared_ptr<kestrova::InstalledVersionSource>(std::make_shared<UpdateNoticeWidgetFixedVersion>(installed)));
    testsupport::runSync(container_.notifier(kestrova::updateNoticeControllerProvider).checkForUpdate());
    QApplication::processEvents();
  }

  std::shared_ptr<brenk::MemoryPreferencesStore> store_;
  // Belongs to the fixture and so outlives the widgets, which are locals of the tests and are
  // built on it.
  brenk::ProviderContainer container_;
};

TEST_F(UpdateNoticeWidgetTest, OptionalBannerRowAndStackedLayouts) {
  kestrova::UpdateNoticeWidget notice(container_);
  notice.resize(600, 80);
  EXPECT_TRUE(notice.isHidden());
  check("2.3.0");
  notice.show();
  QApplication::processEvents();
  ASSERT_EQ(notice.shownStatus(), UpdateNoticeStatus::optionalUpdate);
  EXPECT_EQ(notice.titleText(), "Update 2.4.0 available");
  // The height is taken from the hint only now, when the banner has content to measure.
  notice.resize(600, notice.sizeHint().height());
  QApplication::processEvents();
  ASSERT_NE(notice.laterButton(), nullptr);
  EXPECT_FALSE(notice.isCompact());
  // One row: "Later" before "Update".
  EXPECT_LT(notice.laterButton()->mapTo(&notice, QPoint()).x(), notice.updateButton()->mapTo(&notice, QPoint()).x());
  // Centres are compared instead of top edges, with 2 pixels of slack, so buttons of slightly
  // different height still count as one row.
  EXPECT_NEAR(notice.laterButton()->mapTo(&notice, notice.laterButton()->rect().center()).y(),
              notice.updateButton()->mapTo(&notice, notice.updateButton()->rect().center()).y(), 2);
  widgettest::grab(notice, "update_notice_optional_600");

  // One pixel below 600 switches to the stacked form. The width changes first, with height to
  // spare, because the size hint read next has to be that of the stacked layout.
  notice.resize(599, 200);
  QApplication::processEvents();
  notice.resize(599, notice.sizeHint().height());
  QApplication::processEvents();
  EXPECT_TRUE(notice.isCompact());
  // Stacked: "Update" first, "Later" below, both as wide.
  EXPECT_LT(notice.updateButton()->mapTo(&notice, QPoint()).y(), notice.laterButton()->mapTo(&notice, QPoint()).y());
  EXPECT_EQ(notice.updateButton()->width(), notice.laterButton()->width());
  widgettest::grab(notice, "update_notice_optional_599");

  notice.laterButton()->click();
  QApplication::processEvents();
  EXPECT_TRUE(notice.isHidden());
  // The key holds the channel, the platform and the version, so the dismissal is stored for 2.4.0
  // alone.
  EXPECT_EQ(store_->getBool("update_notice_dismissed_v1:direct:linux:2.4.0"), true);
}

TEST_F(UpdateNoticeWidgetTest, RequiredNoticeBlocksWithOnlyUpdate) {
  // The same key that "Later" writes is set beforehand: an earlier dismissal must not hide a
  // required update.
  store_->setBool("update_notice_dismissed_v1:direct:linux:2.4.0", true);
  QWidget shell;
  shell.resize(1000, 680);
  auto* under = new QPushButton("Page content", &shell);
  under->setGeometry(40, 40, 200, 40);
  // The shell owns the notice as its parent and deletes it, so there is no delete here.
  auto* notice = new kestrova::UpdateNoticeWidget(container_, &shell);
  notice->setGeometry(shell.rect());
  check("1.9.0");
  shell.show();
  notice->raise();
  QApplication::processEvents();
  ASSERT_EQ(notice->shownStatus(), UpdateNoticeStatus::requiredUpdate);
  EXPECT_EQ(notice->titleText(), "Update 2.4.0 required");
  EXPECT_EQ(notice->laterButton(), nullptr);
  auto* card = notice->findChild<QWidget*>("required_update_blocking_notice");
  ASSERT_NE(card, nullptr);
  // The notice fills the shell, 1000 wide, but the card inside it stays within 560.
  EXPECT_LE(card->width(), 560);
  EXPECT_NE(notice->findChild<QLabel*>("releaseNotes"), nullptr);
  widgettest::grab(shell, "update_notice_required");

  // The launch falls back to the second choice; neither opening shows the toast.
  std::vector<QUrl> tried;
  // Refusing both addresses makes the widget go on to the second one, and the recorded list proves
  // the order.
  notice->setLauncher([&](const QUrl& u) {
    tried.push_back(u);
    return false;
  });
  QSignalSpy toasts(notice, &kestrova::UpdateNoticeWidget::errorToast);
  notice->updateButton()->click();
  EXPECT_EQ(tried, (std::vector<QUrl>{QUrl("https://kestrova.app/download"), QUrl("https://api.kestrova.app/releases")}));
  // Two failed launches still give a single toast, and the notice stays up afterwards.
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts.at(0).at(0).toString(), "Unable to open the update link.");
  EXPECT_EQ(notice->shownStatus(), UpdateNoticeStatus::requiredUpdate);
}

// Each case scripts the launcher's answers and the number of tries expected. With no destination
// the launcher is not called at all, even though a second choice is given, and a second choice
// equal to the first is not tried again.
TEST(UpdateNoticeLaunchTest, DestinationSecondChoiceAndToasts) {
  struct Case {
    const char* name;
    std::optional<QUrl> destination;
    std::optional<QUrl> fallback;
    std::vector<bool> answers;
    int tries;
    const char* toast;
  };
  const QUrl a("https://kestrova.app/a"), b("https://kestrova.app/b");
  const std::vector<Case> cases = {
      {"no destination", std::nullopt, b, {}, 0, "Update destination is unavailable."},
      {"destination opens", a, b, {true}, 1, ""},
      {"fails, no second choice", a, std::nullopt, {false}, 1, "Unable to open the update link."},
      {"second choice opens", a, b, {false, true}, 2, ""},
      {"second choice equals the first", a, a, {false}, 1, "Unable to open the update link."},
  };
  for (const auto& c : cases) {
    UpdateNoticeState state;
    state.destinationUrl = c.destination;
    state.fallbackUrl = c.fallback;
    int tries = 0;
    QString toast;
    // at() throws once the scripted answers run out, so a launch too many fails the test instead
    // of passing unnoticed.
    kestrova::launchUpdateNoticeDestination(
        state, [&](const QUrl&) { return c.answers.at(tries++); }, [] { return true; },
        [&](const QString& t) { toast = t; });
    EXPECT_EQ(tries, c.tries) << c.name;
    EXPECT_EQ(toast, c.toast) << c.name;
  }
}

}  // namespace
