#pragma once

#include <QCoroTask>
#include <QMap>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

enum class UpdateDistribution { direct, playstore, appstore };
enum class UpdateRequirement { none, optional, required };
// The platform that asks for updates. This build asks as its own platform.
enum class UpdateTargetPlatform { windows, linuxDesktop, macos, ios, web };

// Lower-case name: "windows", "linux", "macos", "ios", "web".
QString updateTargetPlatformName(UpdateTargetPlatform platform);
// The platform of this build.
UpdateTargetPlatform currentUpdateTargetPlatform();

struct UpdateStoreUrls {
  std::optional<QUrl> ios;
  std::optional<QUrl> macos;
};

struct UpdateDecision {
  UpdateRequirement requirement = UpdateRequirement::none;
  std::optional<QUrl> destinationUrl;
  std::optional<QUrl> fallbackUrl;  // the second choice
};

// The hosts update addresses may point at: the service's public web domain, its API host and
// its test API host (a build setting). Exact host match only.
QStringList defaultTrustedUpdateHosts();

// One distribution channel of the update feed. Every field is read defensively: a value of the
// wrong kind reads as absent, addresses off the trusted hosts read as absent.
struct UpdateChannelMetadata {
  UpdateDistribution distribution = UpdateDistribution::direct;
  bool releaseAvailable = true;
  std::optional<brenk::DateTime> availableAt;
  std::optional<QString> latestVersion;
  std::optional<QString> minimumVersion;
  std::optional<QUrl> downloadUrl;
  std::optional<QUrl> storeUrl;
  std::optional<QUrl> fallbackUrl;
  UpdateStoreUrls storeUrls;
  std::optional<QString> message;
  std::optional<QString> releaseNotes;

  // None when neither "distribution" nor the channel name names a distribution.
  static std::optional<UpdateChannelMetadata> fromJson(const QString& channelName, const brenk::Json& json,
                                                       const QStringList& trustedHosts);

  bool isAvailableAt(const brenk::DateTime& now) const;
  std::optional<QUrl> destinationUrlFor(UpdateTargetPlatform platform) const;
  std::optional<QUrl> fallbackDestinationUrlFor(UpdateTargetPlatform platform) const;
  UpdateDecision evaluate(const QString& installedVersion, const brenk::DateTime& now,
                          UpdateTargetPlatform platform) const;
};

// The channels of the update feed by name.
class UpdateMetadataFeed {
 public:
  static UpdateMetadataFeed fromJson(const brenk::Json& json, const QStringList& trustedHosts = defaultTrustedUpdateHosts());
  std::optional<UpdateChannelMetadata> channel(const QString& name) const;
  const QMap<QString, UpdateChannelMetadata>& channels() const { return channels_; }

 private:
  QMap<QString, UpdateChannelMetadata> channels_;
};

// Version order: numeric dot segments, a pre-release ("-beta.2") below its release, build
// information ("+5") ignored; a malformed text sorts below every valid one.
int compareUpdateVersions(const QString& a, const QString& b);
bool isVersionNewer(const QString& candidate, const QString& installed);

// Address tests of the feed.
bool isHttpsUpdateUri(const QUrl& url);
bool isTrustedUpdateUri(const QUrl& url, const QStringList& trustedHosts);

// Reads the update feed without the bearer token and without retries.
class UpdateMetadataService {
 public:
  UpdateMetadataService(std::shared_ptr<QNetworkAccessManager> client, QUrl feedUrl,
                        QStringList trustedHosts = defaultTrustedUpdateHosts());
  // The feed, or none when it cannot be fetched or read (each cause logged). Never fails.
  QCoro::Task<std::optional<UpdateMetadataFeed>> fetchFeed();
  const QUrl& feedUrl() const { return feedUrl_; }

 private:
  std::shared_ptr<QNetworkAccessManager> client_;
  QUrl feedUrl_;
  QStringList trustedHosts_;
};

extern const brenk::Provider<QUrl> updateMetadataFeedUriProvider;
extern const brenk::Provider<std::shared_ptr<QNetworkAccessManager>> updateMetadataHttpClientProvider;
extern const brenk::Provider<std::shared_ptr<UpdateMetadataService>> updateMetadataServiceProvider;

}  // namespace kestrova
