/*
 * Decides whether to show an update notice and publishes the answer as one UpdateNoticeState. A
 * check reads the installed version, fetches the feed, picks the entry of the channel and lets it
 * evaluate version, time and platform; an optional update is then held against the stored
 * dismissals. Each outcome, failures included, is published as a new state, so nothing of an
 * earlier result lingers. Dismissing works on the state the last check left behind and writes the
 * key that the next check reads. The inputs come from providers, so each can be replaced on its
 * own.
 */
#include "kestrova/services/providers/update_notice_provider.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/providers/preferences_store_provider.h"

namespace kestrova {

QCoro::Task<QString> PackageInfoInstalledVersionSource::installedVersion() {
  // The version set on the application wins; the configured one is used only when that is empty.
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = brenk::Config::values().appVersion;
  co_return version;
}

QString updateNoticeDismissalKey(const QString& channel, UpdateTargetPlatform platform, const QString& version) {
  // Channel "direct" and version "2.1.0" give "update_notice_dismissed_v1:direct:", the platform
  // name and ":2.1.0". A newer version makes another key, so its notice shows again. The
  // three-argument `arg` fills all places in one pass, so a "%2" inside a value is not replaced.
  return QStringLiteral("update_notice_dismissed_v1:%1:%2:%3").arg(channel, updateTargetPlatformName(platform), version);
}

bool defaultUpdateNoticeLauncher(const QUrl& url) { return QDesktopServices::openUrl(url); }

UpdateNoticeController::UpdateNoticeController(brenk::ProviderContainer& container)
    : StateController(UpdateNoticeState()), container_(&container) {}

QCoro::Task<> UpdateNoticeController::checkForUpdate() {
  QPointer<UpdateNoticeController> self(this);
  UpdateNoticeState start = state();
  // Only the old error goes at the start; a notice already on display stays until the new result
  // is known.
  start.errorText.reset();
  setState(start);

  brenk::ProviderContainer* container = container_;
  const QString channel = container->read(updateNoticeChannelProvider);
  const UpdateTargetPlatform platform = container->read(updateNoticePlatformProvider);
  const QString platformName = updateTargetPlatformName(platform);

  UpdateNoticeState result;
  result.channel = channel;
  result.platform = platform;
  // The web has no installed release to compare, so the check ends with status `none` before any
  // version or feed is read.
  if (platform == UpdateTargetPlatform::web) {
    setState(result);
    co_return;
  }

  std::exception_ptr failure;
  try {
    const auto source = container->read(installedVersionSourceProvider);
    if (!source) throw brenk::StateError(QStringLiteral("No installed version source"));
    const QString installed = co_await source->installedVersion();
    // After each await the controller may be gone; the check then ends without publishing
    // anything.
    if (!self) co_return;
    result.installedVersion = installed;

    const auto service = container->read(updateMetadataServiceProvider);
    const auto feed = co_await service->fetchFeed();
    if (!self) co_return;
    // An absent feed is reported as a state and not thrown, so the installed version stays in the
    // result.
    if (!feed) {
      result.status = UpdateNoticeStatus::errorNoNotice;
      result.errorText = QStringLiteral("Update metadata unavailable");
      self->setState(result);
      co_return;
    }
    const auto metadata = feed->channel(channel);
    // A feed without this channel is no error: the status stays `none`.
    if (!metadata) {
      self->setState(result);
      co_return;
    }
    const auto now = container->read(updateNoticeNowProvider)();
    const UpdateDecision decision = metadata->evaluate(installed, now, platform);
    if (decision.requirement == UpdateRequirement::none) {
      result.noticeVersion = metadata->latestVersion;
      self->setState(result);
      co_return;
    }
    // With no latest version and a minimum of "2.0.0", the notice names "2.0.0". With neither,
    // there is no version to look up a dismissal for, and an optional update is shown.
    result.noticeVersion = metadata->latestVersion ? metadata->latestVersion : metadata->minimumVersion;
    // Dismissals are looked up for optional updates only. A version put off while optional is
    // shown again once it is required.
    if (decision.requirement == UpdateRequirement::optional && result.noticeVersion) {
      const auto store = container->read(updateNoticePreferencesProvider);
      if (!store) throw brenk::StateError(QStringLiteral("The preferences store is not open"));
      if (store->getBool(updateNoticeDismissalKey(channel, platform, *result.noticeVersion)).value_or(false)) {
        self->setState(result);
        co_return;
      }
    }
    result.status = decision.requirement == UpdateRequirement::required ? UpdateNoticeStatus::requiredUpdate
                                                                        : UpdateNoticeStatus::optionalUpdate;
    result.destinationUrl = decision.destinationUrl;
    result.fallbackUrl = decision.fallbackUrl;
    result.message = metadata->message;
    result.releaseNotes = metadata->releaseNotes;
    self->setState(result);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  const QString text = brenk::errorText(failure);
  brenk::logWarning(QStringLiteral("Update notice check failed: ") + text,
                    brenk::Json{{"channel", channel.toStdString()}, {"platform", platformName.toStdString()}});
  // Starts from an empty state instead of `result`, so that no half-filled fields are shown beside
  // the error.
  UpdateNoticeState failed;
  failed.status = UpdateNoticeStatus::errorNoNotice;
  failed.channel = channel;
  failed.platform = platform;
  failed.errorText = text;
  self->setState(failed);
}

void UpdateNoticeController::dismiss() {
  const UpdateNoticeState& s = state();
  // A required update cannot be dismissed, and the key needs all three values.
  if (s.status != UpdateNoticeStatus::optionalUpdate || !s.channel || !s.platform || !s.noticeVersion) return;
  const auto store = container_->read(updateNoticePreferencesProvider);
  // Without a store the notice still goes away, but nothing is remembered.
  if (store) {
    try {
      store->setBool(updateNoticeDismissalKey(*s.channel, *s.platform, *s.noticeVersion), true);
    } catch (const brenk::Error& e) {
      // The notice still goes away for this run.
      brenk::logWarning(QStringLiteral("Update notice dismissal could not be stored: ") + e.toString());
    }
  }
  // The status falls back to `none`, and the addresses, message and notes are dropped. `next` is
  // filled before setState because `s` may refer to the state being replaced.
  UpdateNoticeState next;
  next.channel = s.channel;
  next.platform = s.platform;
  next.installedVersion = s.installedVersion;
  next.noticeVersion = s.noticeVersion;
  setState(next);
}

const brenk::StateControllerProvider<UpdateNoticeController> updateNoticeControllerProvider(
    QStringLiteral("updateNoticeControllerProvider"),
    [](brenk::Ref& ref) { return std::make_unique<UpdateNoticeController>(ref.container()); });

const brenk::Provider<QString> updateNoticeChannelProvider(QStringLiteral("updateNoticeChannelProvider"),
                                                          [](brenk::Ref&) { return QStringLiteral("direct"); });

const brenk::SettableProvider<UpdateTargetPlatform> updateNoticePlatformProvider(
    QStringLiteral("updateNoticePlatformProvider"), [](brenk::Ref&) { return currentUpdateTargetPlatform(); },
    brenk::Lifetime::KeepAlive);

const brenk::SettableProvider<std::shared_ptr<InstalledVersionSource>> installedVersionSourceProvider(
    QStringLiteral("installedVersionSourceProvider"),
    [](brenk::Ref&) -> std::shared_ptr<InstalledVersionSource> {
      return std::make_shared<PackageInfoInstalledVersionSource>();
    },
    brenk::Lifetime::KeepAlive);

// The value is a function and not a time: the provider is kept alive, and each check must still
// get the current moment.
const brenk::SettableProvider<std::function<brenk::DateTime()>> updateNoticeNowProvider(
    QStringLiteral("updateNoticeNowProvider"),
    [](brenk::Ref&) -> std::function<brenk::DateTime()> { return [] { return brenk::Clock::global().now(); }; },
    brenk::Lifetime::KeepAlive);

const brenk::Provider<std::shared_ptr<brenk::PreferencesStore>> updateNoticePreferencesProvider(
    QStringLiteral("updateNoticePreferencesProvider"),
    [](brenk::Ref& ref) { return ref.watch(brenk::preferencesStoreProvider); });

}  // namespace kestrova
