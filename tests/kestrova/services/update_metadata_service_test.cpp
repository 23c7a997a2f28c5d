#include "kestrova/services/update_metadata_service.h"

#include <gtest/gtest.h>

#include "brenk_common/api/network_access_manager.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

namespace {

using brenk::Json;
using kestrova::compareUpdateVersions;
using kestrova::isVersionNewer;
using kestrova::UpdateChannelMetadata;
using kestrova::UpdateMetadataFeed;
using kestrova::UpdateRequirement;
using kestrova::UpdateTargetPlatform;

// Hosts match whole names, not suffixes: downloads.kestrova.app is refused below although
// kestrova.app is listed.
const QStringList kHosts = {"kestrova.app", "api.kestrova.app", "api-test.kestrova.app"};
// A fixed time passed to evaluate, so the availableAt cases can sit exactly on the boundary and
// one second past it.
const brenk::DateTime kNow = brenk::DateTime::parse("2026-06-01T12:00:00Z");

// Reduces a comparison result to -1, 0 or 1, so the table depends on its sign and not its size.
int sgn(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(UpdateVersionTest, OrderTable) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Missing parts count as zero, and numeric parts compare as numbers, so 1.10.0 is above 1.9.9
  // and beta.11 above beta.2. A pre-release ranks below its release, and build data after the plus
  // is ignored. A malformed version such as v2.0.0 or 1..0 ranks below a well-formed one. The
  // twenty-digit case exceeds 64 bits, so parts can't be compared by converting them to a built-in
  // integer.
  const std::vector<Case> cases = {
      {"1.2", "1.2.0", 0},
      {"1.10.0", "1.9.9", 1},
      {"2.0.0", "2.0.0-beta", 1},
      {"2.0.0-beta.11", "2.0.0-beta.2", 1},
      {"2.0.0-alpha.beta", "2.0.0-alpha.1", 1},
      {"2.0.0-alpha", "2.0.0-alpha.1", -1},
      {"2.0.0-rc.1", "2.0.0-beta.9", 1},
      {"1.0.0+5", "1.0.0+9", 0},
      {"1.0.0-beta+5", "1.0.0-beta+9", 0},
      {"1.0.0-", "1.0.0", 0},
      {" 1.0.1 ", "1.0.0", 1},
      {"v2.0.0", "1.0.0", -1},
      {"1.0.0", "", 1},
      {"1..0", "0.0.1", -1},
      {"abc", "abd", -1},
      {"99999999999999999999.0", "99999999999999999998.9", 1},
      {"1.0.0-2", "1.0.0-10", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sgn(compareUpdateVersions(c.a, c.b)), c.order) << c.a << " vs " << c.b;
    // The swapped call must give the opposite sign, which keeps the ordering consistent in both
    // directions.
    EXPECT_EQ(sgn(compareUpdateVersions(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
  }
  // The candidate comes first and the installed version second. A malformed candidate is not
  // offered, but a malformed installed version makes any well-formed candidate newer, even 0.0.1.
  EXPECT_FALSE(isVersionNewer("v9.0.0", "1.0.0"));
  EXPECT_TRUE(isVersionNewer("0.0.1", "v1.0.0"));
  EXPECT_FALSE(isVersionNewer("1.0.0", "1.0.0"));
}

// ASSERT macros can't be used in a function that returns a value, so a failed parse is recorded
// and a default channel returned, which avoids reading an empty optional. The default name
// matters: "direct" supplies the distribution when the JSON has none.
UpdateChannelMetadata channel(const Json& json, const QString& name = "direct") {
  auto c = UpdateChannelMetadata::fromJson(name, json, kHosts);
  EXPECT_TRUE(c) << json.dump();
  return c.value_or(UpdateChannelMetadata());
}

TEST(UpdateMetadataFeedTest, FieldsAreReadDefensively) {
  // Values are trimmed, and a blank message becomes no message. Unusable channels such as beta and
  // junk are left out without costing the others.
  const auto feed = UpdateMetadataFeed::fromJson(
      Json{{"channels",
            {{"direct", {{"latestVersion", " 2.4.0 "}, {"minimumSupportedVersion", "2.0.0"}, {"message", "  "}}},
             {"beta", {{"latestVersion", "3.0.0"}}},
             {"store", {{"distribution", " PlayStore "}, {"storeUrl", "https://play.google.com/store/apps/x"}}},
             {"junk", 5}}}},
      kHosts);
  ASSERT_TRUE(feed.channel("direct"));
  EXPECT_EQ(feed.channel("direct")->latestVersion, "2.4.0");
  EXPECT_EQ(feed.channel("direct")->minimumVersion, "2.0.0");
  EXPECT_FALSE(feed.channel("direct")->message);
  EXPECT_FALSE(feed.channel("beta")) << "no distribution, and the name names none";
  ASSERT_TRUE(feed.channel("store"));
  EXPECT_EQ(feed.channel("store")->distribution, kestrova::UpdateDistribution::playstore);
  // Channel names are case-sensitive.
  EXPECT_FALSE(feed.channel("Direct"));
  EXPECT_FALSE(feed.channel("junk"));
  // Without "channels" the root is the map.
  EXPECT_TRUE(UpdateMetadataFeed::fromJson(Json{{"direct", Json::object()}}, kHosts).channel("direct"));

  struct Avail {
    Json value;
    bool available;
  };
  // Null counts as absent and so as available, but a value of another type does not: the string
  // "true" and the number 1 both mean unavailable.
  const std::vector<Avail> availability = {{true, true}, {false, false}, {nullptr, true}, {"true", false}, {1, false}};
  for (const auto& a : availability) {
    EXPECT_EQ(channel(Json{{"releaseAvailable", a.value}}).releaseAvailable, a.available) << a.value.dump();
  }
  EXPECT_TRUE(channel(Json::object()).releaseAvailable);
  // minVersion is accepted in place of minimumVersion, and the numeric latestVersion is dropped
  // without losing the rest of the channel.
  EXPECT_EQ(channel(Json{{"minVersion", "1.5"}, {"latestVersion", 3}}).minimumVersion, "1.5");
  EXPECT_FALSE(channel(Json{{"latestVersion", 3}}).latestVersion);
  EXPECT_FALSE(channel(Json{{"availableAt", "soon"}}).availableAt);
}

TEST(UpdateMetadataFeedTest, OnlyTrustedAddressesAreKept) {
  struct Case {
    const char* url;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"https://kestrova.app/download", true},
      {"HTTPS://API.kestrova.app/dl", true},
      {"http://kestrova.app/download", false},
      {"https://evil.example/download", false},
      {"https://downloads.kestrova.app/x", false},
      {"https://kestrova.app.evil.example/x", false},
      {"https://user:pw@kestrova.app/x", false},
      {"https:///nohost", false},
      {"kestrova.app/download", false},
      {"not a url at all", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(channel(Json{{"downloadUrl", c.url}}).downloadUrl.has_value(), c.kept) << c.url;
  }
  // Store addresses are not judged by kHosts: kestrova.app is listed there, yet it is refused as a
  // Play Store address.
  auto store = channel(Json{{"distribution", "playstore"}, {"storeUrl", "https://kestrova.app/x"}});
  EXPECT_FALSE(store.storeUrl);
  // Each platform's store address is checked separately, so the http one for macos is dropped
  // while ios stays. Linux has no entry and gets no destination.
  auto apple = channel(Json{{"distribution", "appstore"},
                            {"storeUrls", {{"ios", "https://apps.apple.com/app/1"}, {"macos", "http://apps.apple.com/app/2"}}}});
  EXPECT_TRUE(apple.storeUrls.ios);
  EXPECT_FALSE(apple.storeUrls.macos);
  EXPECT_EQ(apple.destinationUrlFor(UpdateTargetPlatform::ios), QUrl("https://apps.apple.com/app/1"));
  EXPECT_FALSE(apple.destinationUrlFor(UpdateTargetPlatform::linuxDesktop));
}

TEST(UpdateMetadataFeedTest, DecisionTable) {
  const Json base = {{"minimumVersion", "2.0.0"}, {"latestVersion", "2.1.0"}, {"downloadUrl", "https://kestrova.app/dl"}};
  struct Case {
    const char* name;
    Json overrides;
    const char* installed;
    UpdateRequirement requirement;
  };
  // With a minimum of 2.0.0 and a latest of 2.1.0, version 1.9.0 is required to update, 2.0.0 may,
  // and 2.1.0 need not. The release time is inclusive: availableAt equal to kNow counts as
  // released. Without an accepted address even a version below the minimum gets none, since there
  // is nowhere to send the user. An installed v2.1.0 is malformed, ranks below the minimum and is
  // therefore required to update.
  const std::vector<Case> cases = {
      {"below the minimum", Json::object(), "1.9.0", UpdateRequirement::required},
      {"at the minimum", Json::object(), "2.0.0", UpdateRequirement::optional},
      {"at the latest", Json::object(), "2.1.0", UpdateRequirement::none},
      {"newer than the latest", Json::object(), "2.2.0", UpdateRequirement::none},
      {"not released", Json{{"releaseAvailable", false}}, "1.0.0", UpdateRequirement::none},
      {"released later", Json{{"availableAt", "2026-06-01T12:00:01Z"}}, "1.0.0", UpdateRequirement::none},
      {"released exactly now", Json{{"availableAt", "2026-06-01T12:00:00Z"}}, "1.0.0", UpdateRequirement::required},
      {"no trusted address", Json{{"downloadUrl", "https://evil.example/dl"}}, "1.0.0", UpdateRequirement::none},
      {"only a minimum", Json{{"latestVersion", nullptr}}, "1.0.0", UpdateRequirement::required},
      {"only a latest", Json{{"minimumVersion", nullptr}}, "2.0.5", UpdateRequirement::optional},
      {"malformed installed version", Json::object(), "v2.1.0", UpdateRequirement::required},
  };
  for (const auto& c : cases) {
    Json json = base;
    json.update(c.overrides);
    // A null override means the key should be absent, so it is erased after the merge. erase
    // returns the next iterator, which is why the loop header has no increment of its own.
    for (auto it = json.begin(); it != json.end();) it = it.value().is_null() ? json.erase(it) : std::next(it);
    const auto decision = channel(json).evaluate(c.installed, kNow, UpdateTargetPlatform::linuxDesktop);
    EXPECT_EQ(decision.requirement, c.requirement) << c.name;
    // A destination is present exactly when an update is required or optional.
    EXPECT_EQ(decision.destinationUrl.has_value(), c.requirement != UpdateRequirement::none) << c.name;
  }
}

TEST(UpdateMetadataFeedTest, FallbackIsTheDestinationOrTheSecondChoice) {
  // The http download address is refused, so the fallback moves up to be the destination and is
  // not offered a second time.
  auto c = channel(Json{{"latestVersion", "2.0.0"}, {"downloadUrl", "http://kestrova.app/dl"},
                        {"fallbackUrl", "https://kestrova.app/releases"}});
  auto d = c.evaluate("1.0.0", kNow, UpdateTargetPlatform::linuxDesktop);
  EXPECT_EQ(d.destinationUrl, QUrl("https://kestrova.app/releases"));
  EXPECT_FALSE(d.fallbackUrl);

  // A fallback equal to the destination is left out, as it would give no real alternative.
  c = channel(Json{{"latestVersion", "2.0.0"}, {"downloadUrl", "https://kestrova.app/dl"},
                   {"fallbackUrl", "https://kestrova.app/dl"}});
  EXPECT_FALSE(c.evaluate("1.0.0", kNow, UpdateTargetPlatform::linuxDesktop).fallbackUrl);

  c = channel(Json{{"latestVersion", "2.0.0"}, {"downloadUrl", "https://kestrova.app/dl"},
                   {"fallbackUrl", "https://api.kestrova.app/mirror"}});
  EXPECT_EQ(c.evaluate("1.0.0", kNow, UpdateTargetPlatform::linuxDesktop).fallbackUrl, QUrl("https://api.kestrova.app/mirror"));
}

class UpdateMetadataServiceTest : public testsupport::StandinTest {
 protected:
  // Builds a new service and network manager for each call, then waits for the coroutine to
  // finish, so the test body can stay synchronous.
  std::optional<UpdateMetadataFeed> fetch() {
    kestrova::UpdateMetadataService service(std::make_shared<brenk::NetworkAccessManager>(), QUrl(url("/go-api/update-metadata")),
                                            kHosts);
    return testsupport::runSync(service.fetchFeed());
  }
  // Matches part of a message, so a check can stop at the fixed prefix and leave out the error
  // detail that follows.
  bool logged(const std::string& text) {
    for (const auto& r : log_->bufferedRecords()) {
      if (r["message"].get<std::string>().find(text) != std::string::npos) return true;
    }
    return false;
  }
  testsupport::ScopedLogBuffer log_;
};

TEST_F(UpdateMetadataServiceTest, FetchesWithoutTokenAndNeverFails) {
  auto feed = fetch();
  ASSERT_TRUE(feed);
  ASSERT_TRUE(feed->channel("direct"));
  EXPECT_FALSE(standin().requests("GET", "/go-api/update-metadata").at(0).hasHeader("Authorization"));

  // Each failure below has its own log text, so a line left by an earlier step can't satisfy a
  // later check.
  standin().injectStatus("GET", "/go-api/update-metadata", 503, "down");
  EXPECT_FALSE(fetch());
  EXPECT_TRUE(logged("Update metadata fetch returned non-200 status"));
  standin().injectStatus("GET", "/go-api/update-metadata", 200, "{not json");
  EXPECT_FALSE(fetch());
  EXPECT_TRUE(logged("Update metadata feed JSON parse failed: "));
  // Valid JSON, but an array at the root; this reaches the check after parsing, unlike the broken
  // text before it.
  standin().injectStatus("GET", "/go-api/update-metadata", 200, "[1]");
  EXPECT_FALSE(fetch());
  EXPECT_TRUE(logged("Update metadata feed root is not a JSON object"));
  standin().injectFault(standin::FaultKind::Drop, "GET", "/go-api/update-metadata");
  EXPECT_FALSE(fetch());
  EXPECT_TRUE(logged("Update metadata fetch failed: "));
  // Each request went out exactly once: no retries.
  EXPECT_EQ(standin().requests("GET", "/go-api/update-metadata").size(), 5u);
}

}  // namespace
