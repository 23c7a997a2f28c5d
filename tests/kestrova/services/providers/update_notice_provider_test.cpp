/*
 * Drives the update notice controller through a provider container and reads back the state it
 * publishes. The fixture points the configuration at a test server, fixes the platform to Linux
 * desktop and keeps dismissals in an in-memory store that the tests also read and write directly.
 * A scenario is a feed() that sets what the server offers, followed by a check() that sets the
 * installed version and runs one check to its end. The last test covers the dismissal key by
 * itself.
 */
#include "kestrova/services/providers/update_notice_provider.h"

#include <gtest/gtest.h>

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"
#include "brenk_common/providers/preferences_store_provider.h"

namespace {

using brenk::Json;
using kestrova::UpdateNoticeStatus;
using kestrova::UpdateTargetPlatform;

class FixedVersion : public kestrova::InstalledVersionSource {
 public:
  explicit FixedVersion(QString v, bool fail = false) : version_(std::move(v)), fail_(fail) {}
  QCoro::Task<QString> installedVersion() override {
    // The co_return below makes this a coroutine, so the exception is kept in the task and
    // surfaces where the task is awaited, not at the call.
    if (fail_) throw brenk::StateError(QStringLiteral("package information unreadable"));
    co_return QString(version_);
  }

 private:
  QString version_;
  bool fail_;
};

class UpdateNoticeControllerTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    // The override is process-wide, which is why TearDown resets it before the next test runs.
    brenk::Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
    store_ = std::make_shared<brenk::MemoryPreferencesStore>();
    // Both pointers share one object, so a dismissal written by the controller can be read through
    // store_.
    container_.set(brenk::preferencesStoreProvider, std::shared_ptr<brenk::PreferencesStore>(store_));
    container_.set(kestrova::updateNoticePlatformProvider, UpdateTargetPlatform::linuxDesktop);
    // With this offer 1.9.0 is a required update, 2.3.0 an optional one and 2.4.0 is up to date.
    feed("2.4.0", "2.0.0");
    sub_ = container_.subscribe(kestrova::updateNoticeControllerProvider);
  }
  void TearDown() override {
    brenk::Config::resetToBuildSettings();
    StandinTest::TearDown();
  }
  void feed(const std::string& latest, const std::string& minimum, const std::string& url = "https://kestrova.app/download") {
    // The key is fixed, so a second feed() replaces the offer instead of adding one.
    standin().store().put("settings", "update-metadata",
                          Json{{"channels",
                                {{"direct",
                                  {{"latestVersion", latest}, {"minimumVersion", minimum}, {"downloadUrl", url},
                                   {"message", "Faster uploads"}, {"releaseNotes", "Fixes and improvements"}}}}}});
  }
  kestrova::UpdateNoticeState check(const QString& installed, bool fail = false) {
    container_.set(kestrova::installedVersionSourceProvider,
                   std::shared_ptr<kestrova::InstalledVersionSource>(std::make_shared<FixedVersion>(installed, fail)));
    testsupport::runSync(container_.notifier(kestrova::updateNoticeControllerProvider).checkForUpdate());
    return container_.read(kestrova::updateNoticeControllerProvider);
  }

  testsupport::ScopedLogBuffer log_;
  std::shared_ptr<brenk::MemoryPreferencesStore> store_;
  brenk::ProviderContainer container_;
  // Declared after container_ so that it is destroyed first, while the container still exists.
  brenk::ProviderSubscription sub_;
};

TEST_F(UpdateNoticeControllerTest, OptionalUpdateIsShownUntilDismissedForThatVersion) {
  auto s = check("2.3.0");
  EXPECT_EQ(s.status, UpdateNoticeStatus::optionalUpdate);
  EXPECT_EQ(s.noticeVersion, "2.4.0");
  EXPECT_EQ(s.installedVersion, "2.3.0");
  EXPECT_EQ(s.destinationUrl, QUrl("https://kestrova.app/download"));
  EXPECT_EQ(s.message, "Faster uploads");

  container_.notifier(kestrova::updateNoticeControllerProvider).dismiss();
  s = container_.read(kestrova::updateNoticeControllerProvider);
  EXPECT_EQ(s.status, UpdateNoticeStatus::none);
  EXPECT_FALSE(s.destinationUrl);
  EXPECT_EQ(store_->getBool("update_notice_dismissed_v1:direct:linux:2.4.0"), true);
  // The server still offers 2.4.0, so this result comes from the stored dismissal. A dismissal
  // holds for one version, and 2.5.0 below shows a notice again.
  EXPECT_EQ(check("2.3.0").status, UpdateNoticeStatus::none);

  feed("2.5.0", "2.0.0");
  s = check("2.3.0");
  EXPECT_EQ(s.status, UpdateNoticeStatus::optionalUpdate);
  EXPECT_EQ(s.noticeVersion, "2.5.0");
}

TEST_F(UpdateNoticeControllerTest, RequiredUpdateIgnoresDismissalsAndCannotBeDismissed) {
  // This flag would hide an optional 2.4.0 notice, but 1.9.0 is below the minimum 2.0.0.
  store_->setBool("update_notice_dismissed_v1:direct:linux:2.4.0", true);
  auto s = check("1.9.0");
  EXPECT_EQ(s.status, UpdateNoticeStatus::requiredUpdate);
  EXPECT_EQ(s.noticeVersion, "2.4.0");
  EXPECT_EQ(s.releaseNotes, "Fixes and improvements");
  container_.notifier(kestrova::updateNoticeControllerProvider).dismiss();
  EXPECT_EQ(container_.read(kestrova::updateNoticeControllerProvider).status, UpdateNoticeStatus::requiredUpdate);
}

TEST_F(UpdateNoticeControllerTest, NoNoticeCases) {
  EXPECT_EQ(check("2.4.0").status, UpdateNoticeStatus::none);
  // By version alone 1.0.0 would need a required update, being below 8.0.0. The download host
  // makes the result none, and not an error state.
  feed("9.0.0", "8.0.0", "https://evil.example/download");
  EXPECT_EQ(check("1.0.0").status, UpdateNoticeStatus::none);

  standin().injectStatus("GET", "/go-api/update-metadata", 500, "down");
  auto s = check("1.0.0");
  EXPECT_EQ(s.status, UpdateNoticeStatus::errorNoNotice);
  EXPECT_EQ(s.errorText, "Update metadata unavailable");

  s = check("1.0.0", true);
  EXPECT_EQ(s.status, UpdateNoticeStatus::errorNoNotice);
  EXPECT_TRUE(s.errorText->contains("package information unreadable"));
  // Without this flag the loop would pass even if no matching record had been logged.
  bool warned = false;
  for (const auto& r : log_->bufferedRecords()) {
    if (r["message"].get<std::string>().rfind("Update notice check failed: ", 0) == 0) {
      warned = true;
      EXPECT_EQ(r["prop_platform"], "linux");
      EXPECT_EQ(r["channel"], "direct");
    }
  }
  EXPECT_TRUE(warned);

  // Comparing request counts shows that on web the check ends without fetching the metadata.
  const size_t fetches = standin().requests("GET", "/go-api/update-metadata").size();
  container_.set(kestrova::updateNoticePlatformProvider, UpdateTargetPlatform::web);
  EXPECT_EQ(check("1.0.0").status, UpdateNoticeStatus::none);
  EXPECT_EQ(standin().requests("GET", "/go-api/update-metadata").size(), fetches);
}

TEST(UpdateNoticeDismissalKeyTest, NamesChannelPlatformAndVersion) {
  EXPECT_EQ(kestrova::updateNoticeDismissalKey("direct", UpdateTargetPlatform::windows, "2.4.0"),
            "update_notice_dismissed_v1:direct:windows:2.4.0");
  EXPECT_EQ(kestrova::updateNoticeDismissalKey("direct", UpdateTargetPlatform::linuxDesktop, "1.0.0-beta"),
            "update_notice_dismissed_v1:direct:linux:1.0.0-beta");
}

}  // namespace
