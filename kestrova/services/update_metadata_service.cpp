/*
 * Turns a JSON update feed into a decision on whether an installed version must, may or need not
 * be updated, and which address to offer. fetchFeed downloads and parses the document,
 * UpdateMetadataFeed keeps the channels that can be read, and evaluate weighs one channel's
 * versions against the installed one. Addresses are filtered while the JSON is read, so a channel
 * built by fromJson holds only those that passed the https and host tests. A field of the wrong
 * kind reads as absent, a channel without a known distribution is left out, and a failed download
 * gives no feed.
 */
#include "kestrova/services/update_metadata_service.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QCoroSignal>

#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "build_settings.h"

namespace kestrova {

using brenk::Json;

QString updateTargetPlatformName(UpdateTargetPlatform platform) {
  switch (platform) {
    case UpdateTargetPlatform::windows: return QStringLiteral("windows");
    case UpdateTargetPlatform::linuxDesktop: return QStringLiteral("linux");
    case UpdateTargetPlatform::macos: return QStringLiteral("macos");
    case UpdateTargetPlatform::ios: return QStringLiteral("ios");
    case UpdateTargetPlatform::web: return QStringLiteral("web");
  }
  // Each enumerator returns above, so this serves only a value cast from outside the enum.
  return QStringLiteral("linux");
}

// Decided at compile time. A build that is neither Windows nor macOS counts as linuxDesktop; ios
// and web are never returned here.
UpdateTargetPlatform currentUpdateTargetPlatform() {
#if defined(Q_OS_WIN)
  return UpdateTargetPlatform::windows;
#elif defined(Q_OS_MACOS)
  return UpdateTargetPlatform::macos;
#else
  return UpdateTargetPlatform::linuxDesktop;
#endif
}

// Splits the comma-separated build setting. Entries are lower-cased because isTrustedUpdateUri
// looks up a lower-cased host, and blank ones are dropped, so "One, ,Two" gives "one" and "two".
QStringList defaultTrustedUpdateHosts() {
  QStringList hosts;
  for (const auto& host : QString::fromUtf8(brenk::build_settings::kUpdateTrustedHosts).split(QLatin1Char(','))) {
    const QString trimmed = host.trimmed().toLower();
    if (!trimmed.isEmpty()) hosts.append(trimmed);
  }
  return hosts;
}

// ---- Address tests

bool isHttpsUpdateUri(const QUrl& url) {
  // An address that carries user info fails even when its host is right. The scheme is compared
  // without regard to case.
  return url.isValid() && url.scheme().toLower() == QLatin1String("https") && !url.authority().isEmpty() &&
         !url.host().isEmpty() && url.userInfo().isEmpty();
}

// Only the address's host is lower-cased here, so a caller that passes its own list must give
// lower-case names or they never match.
bool isTrustedUpdateUri(const QUrl& url, const QStringList& trustedHosts) {
  return isHttpsUpdateUri(url) && trustedHosts.contains(url.host().toLower());
}

namespace {

const QString kPlayStoreHost = QStringLiteral("play.google.com");
const QString kAppStoreHost = QStringLiteral("apps.apple.com");

// Blank text counts as absent, so a caller's fallback to another key or to the channel name also
// takes over for a value of spaces.
std::optional<QString> textField(const Json& json, const char* key) {
  if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
  const QString text = QString::fromStdString(json[key].get<std::string>()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<QUrl> parsedUrl(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // StrictMode rejects malformed text that Qt's default tolerant mode would try to repair.
  const QUrl url(*text, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

std::optional<QUrl> trustedUrl(const Json& json, const char* key, const QStringList& hosts) {
  auto url = parsedUrl(textField(json, key));
  if (!url || !isTrustedUpdateUri(*url, hosts)) return std::nullopt;
  return url;
}

// Store links are held to one fixed store host instead of the configured list, so that host need
// not be listed there. `host` must be lower case.
std::optional<QUrl> hostUrl(const Json& json, const char* key, const QString& host) {
  auto url = parsedUrl(textField(json, key));
  if (!url || !isHttpsUpdateUri(*url) || url->host().toLower() != host) return std::nullopt;
  return url;
}

std::optional<UpdateDistribution> distributionFrom(const QString& word) {
  const QString w = word.trimmed().toLower();
  if (w == QLatin1String("direct")) return UpdateDistribution::direct;
  if (w == QLatin1String("playstore")) return UpdateDistribution::playstore;
  if (w == QLatin1String("appstore")) return UpdateDistribution::appstore;
  return std::nullopt;
}

// A parsed version text.
struct ParsedUpdateVersion {
  QString raw;
  QStringList segments;  // decimal digit strings
  std::optional<QString> prerelease;
  // Set only once every segment has passed. While it is false, segments is empty and comparison
  // falls back to the raw text.
  bool valid = false;

  static ParsedUpdateVersion parse(const QString& text) {
    ParsedUpdateVersion v;
    v.raw = text;
    QString s = text.trimmed();
    if (s.isEmpty()) return v;
    const int plus = s.indexOf(QLatin1Char('+'));
    // Build information goes first, so a dash inside it is not taken for a pre-release:
    // "1.2.0-beta.2+5" leaves "1.2.0-beta.2", then core "1.2.0" and pre-release "beta.2".
    if (plus >= 0) s = s.left(plus);
    QString core = s;
    const int dash = s.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
      core = s.left(dash);
      const QString pre = s.mid(dash + 1);
      // A trailing dash with nothing after it is ignored, so "1.2-" equals "1.2".
      if (!pre.isEmpty()) v.prerelease = pre;
    }
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QStringList parts = core.split(QLatin1Char('.'));
    for (const auto& part : parts) {
      // ASCII digits only: \d would also take other scripts' digits.
      bool ascii = !part.isEmpty();
      for (QChar c : part) ascii = ascii && c >= QLatin1Char('0') && c <= QLatin1Char('9');
      if (!ascii || !digits.match(part).hasMatch()) {
        // A fresh object is returned because v may already hold a pre-release, which a malformed
        // version must not carry.
        ParsedUpdateVersion malformed;
        malformed.raw = text;
        return malformed;
      }
    }
    v.segments = parts;
    v.valid = true;
    return v;
  }
};

// Numeric order of two decimal digit strings of any length.
int compareDigits(const QString& a, const QString& b) {
  auto strip = [](const QString& s) {
    int i = 0;
    while (i < s.size() - 1 && s[i] == QLatin1Char('0')) ++i;
    return s.mid(i);
  };
  // Without leading zeros the longer string is the larger number, and equal lengths compare as
  // text. "010" against "9" becomes "10" against "9" and gives 1. No conversion to an integer
  // takes place, so long segments cannot overflow.
  const QString x = strip(a), y = strip(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

bool isDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares the dot-separated parts from the left until one differs. Numeric parts compare as
// numbers, so "beta.2" is below "beta.10"; if all shared parts are equal, the shorter text is
// lower, so "beta" is below "beta.1".
int comparePrerelease(const QString& a, const QString& b) {
  const QStringList x = a.split(QLatin1Char('.'));
  const QStringList y = b.split(QLatin1Char('.'));
  const int n = static_cast<int>(std::min(x.size(), y.size()));
  for (int i = 0; i < n; ++i) {
    const bool xn = isDigits(x[i]), yn = isDigits(y[i]);
    int c = 0;
    if (xn && yn) {
      c = compareDigits(x[i], y[i]);
    } else if (xn != yn) {
      // A numeric part ranks below one that contains other characters.
      c = xn ? -1 : 1;
    } else {
      c = sign(x[i].compare(y[i]));
    }
    if (c != 0) return c;
  }
  if (x.size() == y.size()) return 0;
  return x.size() < y.size() ? -1 : 1;
}

// A missing segment counts as 0, so "1.2" equals "1.2.0". Two malformed texts are ordered by their
// trimmed text, which keeps the result defined for any pair.
int compareParsedVersions(const ParsedUpdateVersion& a, const ParsedUpdateVersion& b) {
  if (a.valid != b.valid) return a.valid ? 1 : -1;
  if (!a.valid) return sign(a.raw.trimmed().compare(b.raw.trimmed()));
  const int n = static_cast<int>(std::max(a.segments.size(), b.segments.size()));
  for (int i = 0; i < n; ++i) {
    const QString x = i < a.segments.size() ? a.segments[i] : QStringLiteral("0");
    const QString y = i < b.segments.size() ? b.segments[i] : QStringLiteral("0");
    if (const int c = compareDigits(x, y)) return c;
  }
  // This also covers two plain releases, where both sides are empty. Past it at most one side
  // lacks a pre-release, and that side is the release and therefore higher.
  if (a.prerelease == b.prerelease) return 0;
  if (!a.prerelease) return 1;
  if (!b.prerelease) return -1;
  return comparePrerelease(*a.prerelease, *b.prerelease);
}

}  // namespace

int compareUpdateVersions(const QString& a, const QString& b) {
  return compareParsedVersions(ParsedUpdateVersion::parse(a), ParsedUpdateVersion::parse(b));
}

// A malformed candidate is never newer than a valid installed version, while a malformed installed
// version is older than every valid candidate.
bool isVersionNewer(const QString& candidate, const QString& installed) {
  return compareUpdateVersions(candidate, installed) > 0;
}

// ---- Channel

std::optional<UpdateChannelMetadata> UpdateChannelMetadata::fromJson(const QString& channelName, const Json& json,
                                                                     const QStringList& trustedHosts) {
  if (!json.is_object()) return std::nullopt;
  // The explicit field wins; an absent or unknown word falls back to the channel's own name, so a
  // channel called "playstore" needs no "distribution" field.
  auto distribution = distributionFrom(textField(json, "distribution").value_or(QString()));
  if (!distribution) distribution = distributionFrom(channelName);
  if (!distribution) return std::nullopt;

  UpdateChannelMetadata c;
  c.distribution = *distribution;
  if (json.contains("releaseAvailable")) {
    const auto& value = json["releaseAvailable"];
    // Null reads like a missing key and leaves the release available, but any other non-boolean,
    // such as the text "true", withholds it.
    c.releaseAvailable = value.is_null() ? true : (value.is_boolean() ? value.get<bool>() : false);
  }
  if (auto at = textField(json, "availableAt")) c.availableAt = brenk::DateTime::tryParse(*at);
  c.latestVersion = textField(json, "latestVersion");
  c.minimumVersion = textField(json, "minimumVersion");
  // The three keys are tried in order, and the first that holds non-blank text wins.
  if (!c.minimumVersion) c.minimumVersion = textField(json, "minimumSupportedVersion");
  if (!c.minimumVersion) c.minimumVersion = textField(json, "minVersion");
  c.downloadUrl = trustedUrl(json, "downloadUrl", trustedHosts);
  c.storeUrl = hostUrl(json, "storeUrl", kPlayStoreHost);
  c.fallbackUrl = trustedUrl(json, "fallbackUrl", trustedHosts);
  if (json.contains("storeUrls") && json["storeUrls"].is_object()) {
    c.storeUrls.ios = hostUrl(json["storeUrls"], "ios", kAppStoreHost);
    c.storeUrls.macos = hostUrl(json["storeUrls"], "macos", kAppStoreHost);
  }
  c.message = textField(json, "message");
  c.releaseNotes = textField(json, "releaseNotes");
  return c;
}

bool UpdateChannelMetadata::isAvailableAt(const brenk::DateTime& now) const {
  if (!releaseAvailable) return false;
  if (!availableAt) return true;
  // The bound is inclusive: the release is available from the very microsecond of availableAt.
  return availableAt->microsecondsSinceEpoch() <= now.microsecondsSinceEpoch();
}

namespace {
// Only the app store channel depends on the platform; there, anything but ios and macos has no
// primary address and relies on fallbackUrl.
std::optional<QUrl> primaryUrl(const UpdateChannelMetadata& c, UpdateTargetPlatform platform) {
  switch (c.distribution) {
    case UpdateDistribution::direct: return c.downloadUrl;
    case UpdateDistribution::playstore: return c.storeUrl;
    case UpdateDistribution::appstore:
      if (platform == UpdateTargetPlatform::ios) return c.storeUrls.ios;
      if (platform == UpdateTargetPlatform::macos) return c.storeUrls.macos;
      return std::nullopt;
  }
  return std::nullopt;
}
}  // namespace

std::optional<QUrl> UpdateChannelMetadata::destinationUrlFor(UpdateTargetPlatform platform) const {
  if (auto primary = primaryUrl(*this, platform)) return primary;
  return fallbackUrl;
}

// Offers a second choice only beside a different primary address. Without a primary,
// destinationUrlFor already returns fallbackUrl, and repeating it here would offer the same
// address twice.
std::optional<QUrl> UpdateChannelMetadata::fallbackDestinationUrlFor(UpdateTargetPlatform platform) const {
  const auto primary = primaryUrl(*this, platform);
  if (primary && fallbackUrl && *fallbackUrl != *primary) return fallbackUrl;
  return std::nullopt;
}

// Without a release available now, or without an address to send the user to, the answer stays
// none, even below the minimum version. The minimum is tested before the latest: with minimum
// 1.1.0 and latest 1.2.0, an installed 1.0.0 gives required, 1.1.5 gives optional and 1.2.0 gives
// none.
UpdateDecision UpdateChannelMetadata::evaluate(const QString& installedVersion, const brenk::DateTime& now,
                                               UpdateTargetPlatform platform) const {
  UpdateDecision decision;
  if (!isAvailableAt(now)) return decision;
  const auto destination = destinationUrlFor(platform);
  if (!destination) return decision;
  if (minimumVersion && isVersionNewer(*minimumVersion, installedVersion)) {
    decision.requirement = UpdateRequirement::required;
  } else if (latestVersion && isVersionNewer(*latestVersion, installedVersion)) {
    decision.requirement = UpdateRequirement::optional;
  } else {
    return decision;
  }
  decision.destinationUrl = destination;
  decision.fallbackUrl = fallbackDestinationUrlFor(platform);
  return decision;
}

// ---- Feed

UpdateMetadataFeed UpdateMetadataFeed::fromJson(const Json& json, const QStringList& trustedHosts) {
  UpdateMetadataFeed feed;
  if (!json.is_object()) return feed;
  // The channels may sit under "channels" or directly at the root. In the second form other root
  // values can lie among them, which is why the loop skips non-objects.
  const Json& map = json.contains("channels") && json["channels"].is_object() ? json["channels"] : json;
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (!it.value().is_object()) continue;
    const QString name = QString::fromStdString(it.key());
    if (auto channel = UpdateChannelMetadata::fromJson(name, it.value(), trustedHosts)) {
      feed.channels_.insert(name, *channel);
    }
  }
  return feed;
}

// Names match exactly as written in the feed, including case, although fromJson ignores case when
// it derives a distribution from the name.
std::optional<UpdateChannelMetadata> UpdateMetadataFeed::channel(const QString& name) const {
  const auto it = channels_.constFind(name);
  if (it == channels_.constEnd()) return std::nullopt;
  return *it;
}

// ---- Service

UpdateMetadataService::UpdateMetadataService(std::shared_ptr<QNetworkAccessManager> client, QUrl feedUrl,
                                             QStringList trustedHosts)
    : client_(std::move(client)), feedUrl_(std::move(feedUrl)), trustedHosts_(std::move(trustedHosts)) {}

QCoro::Task<std::optional<UpdateMetadataFeed>> UpdateMetadataService::fetchFeed() {
  // The members are copied before the first suspension and `this` is not used after it, so the
  // service may be destroyed during the wait. The shared pointer keeps the network manager, which
  // owns the reply, alive.
  const auto client = client_;
  const QUrl url = feedUrl_;
  const QStringList hosts = trustedHosts_;
  const std::string feedUrl = url.toString().toStdString();
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "application/json");
  request.setTransferTimeout(QNetworkRequest::DefaultTransferTimeoutConstant);
  QPointer<QNetworkReply> reply = client->get(request);
  // A reply that has already finished would not emit the signal again, so waiting for it then
  // would never end.
  if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
  // The QPointer turns null if the reply is destroyed during the wait, so it has to be tested
  // before any further use.
  if (!reply) {
    brenk::logWarning(QStringLiteral("Update metadata fetch failed: the request was abandoned"), Json{{"feedUrl", feedUrl}});
    co_return std::nullopt;
  }
  // Deletion waits for the event loop, and nothing below suspends, so the reply stays readable to
  // the end of this function.
  reply->deleteLater();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt numbers connection-level errors below 100. A 404 arrives as a content error (203) with a
  // valid status and goes on to the status check, while a transfer that breaks off after a 200
  // header is caught here before its partial body is parsed.
  const bool connectionFailed = reply->error() != QNetworkReply::NoError && static_cast<int>(reply->error()) < 100;
  if (!status.isValid() || connectionFailed) {
    brenk::logWarning(QStringLiteral("Update metadata fetch failed: ") + reply->errorString(), Json{{"feedUrl", feedUrl}});
    co_return std::nullopt;
  }
  if (status.toInt() != 200) {
    brenk::logWarning(QStringLiteral("Update metadata fetch returned non-200 status"),
                      Json{{"statusCode", std::to_string(status.toInt())}, {"feedUrl", feedUrl}});
    co_return std::nullopt;
  }
  const QByteArray body = reply->readAll();
  Json json;
  try {
    json = brenk::json::parse(body);
  } catch (const brenk::FormatError& e) {
    brenk::logWarning(QStringLiteral("Update metadata feed JSON parse failed: ") + e.toString(),
                      Json{{"feedUrl", feedUrl}});
    co_return std::nullopt;
  }
  // UpdateMetadataFeed::fromJson would turn such a root into an empty feed; stopping here lets the
  // caller tell an unreadable feed from one without channels.
  if (!json.is_object()) {
    brenk::logWarning(QStringLiteral("Update metadata feed root is not a JSON object"), Json{{"feedUrl", feedUrl}});
    co_return std::nullopt;
  }
  co_return UpdateMetadataFeed::fromJson(json, hosts);
}

// ---- State holders

const brenk::Provider<QUrl> updateMetadataFeedUriProvider(QStringLiteral("updateMetadataFeedUriProvider"), [](brenk::Ref&) {
  return QUrl(brenk::apiUrl({"update-metadata"}));
});

const brenk::Provider<std::shared_ptr<QNetworkAccessManager>> updateMetadataHttpClientProvider(
    QStringLiteral("updateMetadataHttpClientProvider"), [](brenk::Ref&) {
      // Closed (deleted) when the holder is disposed and the last user let go.
      return std::make_shared<brenk::NetworkAccessManager>();
    });

const brenk::Provider<std::shared_ptr<UpdateMetadataService>> updateMetadataServiceProvider(
    QStringLiteral("updateMetadataServiceProvider"), [](brenk::Ref& ref) {
      // No host list is passed, so the constructor's default from the build setting applies.
      return std::make_shared<UpdateMetadataService>(ref.watch(updateMetadataHttpClientProvider),
                                                     ref.watch(updateMetadataFeedUriProvider));
    });

}  // namespace kestrova
