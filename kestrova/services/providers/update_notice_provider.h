#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/providers/providers.h"
#include "brenk_common/storage/preferences_store.h"
#include "kestrova/services/update_metadata_service.h"

namespace kestrova {

enum class UpdateNoticeStatus { none, optionalUpdate, requiredUpdate, errorNoNotice };

struct UpdateNoticeState {
  UpdateNoticeStatus status = UpdateNoticeStatus::none;
  std::optional<QString> channel;
  std::optional<UpdateTargetPlatform> platform;
  std::optional<QString> installedVersion;
  std::optional<QString> noticeVersion;  // the channel's latest version, else its minimum
  std::optional<QUrl> destinationUrl;
  std::optional<QUrl> fallbackUrl;
  std::optional<QString> message;
  std::optional<QString> releaseNotes;
  std::optional<QString> errorText;
};

// Where the installed version comes from.
class InstalledVersionSource {
 public:
  virtual ~InstalledVersionSource() = default;
  virtual QCoro::Task<QString> installedVersion() = 0;
};

// The version this program was built as.
class PackageInfoInstalledVersionSource final : public InstalledVersionSource {
 public:
  QCoro::Task<QString> installedVersion() override;
};

// "update_notice_dismissed_v1:" channel ":" platform ":" version.
QString updateNoticeDismissalKey(const QString& channel, UpdateTargetPlatform platform, const QString& version);

// Asks the update feed once per shell whether the installed release is still fine.
class UpdateNoticeController : public brenk::StateController<UpdateNoticeState> {
 public:
  // Reads the channel, platform, version source, clock, preferences and service afresh from
  // the container at each check.
  explicit UpdateNoticeController(brenk::ProviderContainer& container);

  QCoro::Task<> checkForUpdate();
  // "Later" on an optional update: remembered for this channel, platform and version.
  void dismiss();

 private:
  brenk::ProviderContainer* container_;
};

// Opens an address outside the program; answers whether it opened.
using UpdateNoticeLauncher = std::function<bool(const QUrl&)>;
// Opens the address in the system's browser.
bool defaultUpdateNoticeLauncher(const QUrl& url);

extern const brenk::StateControllerProvider<UpdateNoticeController> updateNoticeControllerProvider;
extern const brenk::Provider<QString> updateNoticeChannelProvider;
extern const brenk::SettableProvider<UpdateTargetPlatform> updateNoticePlatformProvider;
extern const brenk::SettableProvider<std::shared_ptr<InstalledVersionSource>> installedVersionSourceProvider;
extern const brenk::SettableProvider<std::function<brenk::DateTime()>> updateNoticeNowProvider;
extern const brenk::Provider<std::shared_ptr<brenk::PreferencesStore>> updateNoticePreferencesProvider;

}  // namespace kestrova
